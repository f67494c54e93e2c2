// Headers of the tests: the windows' and the test framework's.
#include "widgets.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
