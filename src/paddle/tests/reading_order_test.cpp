#include <gtest/gtest.h>

#include <vector>

#include "reading_order.hpp"

namespace deckforge::paddle {
namespace {

// A box known by its bounds; the id rides in the score.
DetBox bounds(int id, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    DetBox box;
    box.x0 = x0;
    box.y0 = y0;
    box.x1 = x1;
    box.y1 = y1;
    box.score = static_cast<float>(id);
    return box;
}

std::vector<int> ids_after_sort(std::vector<DetBox> boxes) {
    sort_reading_order(boxes);
    std::vector<int> ids;
    for (const DetBox& box : boxes) ids.push_back(static_cast<int>(box.score));
    return ids;
}

struct OrderCase {
    const char* name;
    std::vector<DetBox> boxes;
    std::vector<int> expected;
};

TEST(ReadingOrder, LinesTopToBottomWordsLeftToRight) {
    const OrderCase cases[] = {
        {"same line", {bounds(1, 50, 10, 90, 30), bounds(0, 0, 12, 40, 32)}, {0, 1}},
        {"next line", {bounds(1, 0, 40, 40, 60), bounds(0, 50, 10, 90, 30)}, {0, 1}},
        // Heights 10 and 20: tolerance 5. Centres 5 apart stay on one line
        // (left first although lower), 6 apart do not.
        {"within tolerance", {bounds(1, 50, 0, 70, 20), bounds(0, 0, 10, 40, 20)}, {0, 1}},
        {"beyond tolerance", {bounds(1, 0, 11, 40, 21), bounds(0, 50, 0, 90, 20)}, {0, 1}},
        // Heights 4: tolerance 2 is kept.
        {"tolerance two", {bounds(1, 50, 0, 60, 4), bounds(0, 0, 2, 10, 6)}, {0, 1}},
        // Heights 2: tolerance 1, so centres 2 apart are separate lines.
        {"small apart", {bounds(1, 0, 2, 10, 4), bounds(0, 50, 0, 60, 2)}, {0, 1}},
        {"small same line", {bounds(1, 50, 0, 60, 2), bounds(0, 0, 1, 10, 3)}, {0, 1}},
        // Height 0: tolerance raised to 1.
        {"flat", {bounds(1, 50, 4, 60, 4), bounds(0, 0, 5, 10, 5)}, {0, 1}},
        {"equal boxes keep input order",
         {bounds(0, 5, 5, 9, 9), bounds(1, 5, 5, 9, 9), bounds(2, 5, 5, 9, 9)},
         {0, 1, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(ids_after_sort(c.boxes), c.expected) << c.name;
}

TEST(ReadingOrder, ManyBoxesGoThroughTheMergeSort) {
    // A 5 x 5 grid of words handed over in a scrambled order.
    std::vector<DetBox> boxes;
    for (int k = 0; k < 25; ++k) {
        const int id = (k * 7) % 25;
        const int row = id / 5;
        const int column = id % 5;
        // Odd columns sit a pixel lower, well within the line tolerance.
        const int top = row * 50 + column % 2;
        boxes.push_back(bounds(id, column * 100, top, column * 100 + 80, top + 20));
    }
    std::vector<int> expected(25);
    for (int i = 0; i < 25; ++i) expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(ids_after_sort(boxes), expected);

    std::vector<DetBox> equal;
    for (int i = 0; i < 30; ++i) equal.push_back(bounds(i, 0, 0, 10, 10));
    std::vector<int> in_order(30);
    for (int i = 0; i < 30; ++i) in_order[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(ids_after_sort(equal), in_order);
}

}  // namespace
}  // namespace deckforge::paddle
