/*
 * Pins the numbers that virtualKeyCode and keypadKeyCode return for a Qt key, one table per
 * function. EXPECT_EQ lets a loop carry on after a mismatch, and the message names the failing key
 * in hex.
 */
#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace lumvo::platform;

TEST(KeyCodes, QtKeysMapToVirtualKeyCodes) {
    // Different Qt keys may share a code: Key_Slash and Key_Question both give 191. Key_unknown
    // gives 0.
    const std::vector<std::pair<int, int>> table = {
        {Qt::Key_V, 86},         {Qt::Key_C, 67},      {Qt::Key_X, 88},       {Qt::Key_A, 65},
        {Qt::Key_Z, 90},         {Qt::Key_0, 48},      {Qt::Key_9, 57},       {Qt::Key_Insert, 45},
        {Qt::Key_Delete, 46},    {Qt::Key_F1, 112},    {Qt::Key_F12, 123},    {Qt::Key_Slash, 191},
        {Qt::Key_Question, 191}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},   {Qt::Key_Escape, 27},
        {Qt::Key_Backspace, 8},  {Qt::Key_Space, 32},  {Qt::Key_Up, 38},      {Qt::Key_Down, 40},
        {Qt::Key_PageUp, 33},    {Qt::Key_Home, 36},   {Qt::Key_Shift, 16},   {Qt::Key_Control, 17},
        {Qt::Key_Exclam, 49},    {Qt::Key_Minus, 189}, {Qt::Key_Period, 190}, {Qt::Key_unknown, 0},
    };
    for (const auto& [qtKey, vk] : table)
        EXPECT_EQ(virtualKeyCode(qtKey), vk) << "Qt key 0x" << std::hex << qtKey;
}

TEST(KeyCodes, TheKeypadHasCodesOfItsOwn) {
    // The same Qt key differs by function: Key_0 is 96 here but 48 from virtualKeyCode, while
    // Key_Enter and Key_Home keep 13 and 36.
    const std::vector<std::pair<int, int>> table = {
        {Qt::Key_0, 96},      {Qt::Key_5, 101},     {Qt::Key_9, 105},      {Qt::Key_Asterisk, 106},
        {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109}, {Qt::Key_Period, 110}, {Qt::Key_Comma, 110},
        {Qt::Key_Slash, 111}, {Qt::Key_Enter, 13},  {Qt::Key_Home, 36},
    };
    for (const auto& [qtKey, vk] : table)
        EXPECT_EQ(keypadKeyCode(qtKey), vk) << "Qt key 0x" << std::hex << qtKey;
}
