// A command whose name the icon theme lacks still gets a picture on its button: the style's own.
#include "platform/ui/CommandIcon.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace lumvo;

TEST(CommandIcon, ANameTheThemeLacksGivesTheStylesPicture) {
    const QIcon icon = platform::commandIcon(QStringLiteral("lumvo-no-such-icon"), QStyle::SP_DialogCloseButton);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(16, 16).toImage(),
              QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton).pixmap(16, 16).toImage());
}
