// The ordering is not transitive for near-ties (a tolerance band is not an
// equivalence), so the sort is written out here: std::sort and
// std::stable_sort require a strict weak order and give no guarantee
// without one, whereas these loops stay in bounds and stable for any
// answers of the comparison.
#include "reading_order.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace deckforge::paddle {

namespace {

constexpr std::size_t insertion_sort_limit = 21;

void insertion_sort(std::vector<DetBox>& boxes) {
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        std::size_t j = i;
        if (!reads_before(boxes[i], boxes[j - 1])) continue;
        DetBox moving = boxes[i];
        while (j > 0 && reads_before(moving, boxes[j - 1])) {
            boxes[j] = boxes[j - 1];
            --j;
        }
        boxes[j] = moving;
    }
}

// Bottom-up merge sort; a right element overtakes a left one only when it
// reads strictly before it, which keeps equal boxes in input order.
void merge_sort(std::vector<DetBox>& boxes) {
    const std::size_t count = boxes.size();
    std::vector<DetBox> buffer(count);
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t start = 0; start < count; start += 2 * width) {
            const std::size_t middle = std::min(start + width, count);
            const std::size_t end = std::min(start + 2 * width, count);
            std::size_t left = start;
            std::size_t right = middle;
            std::size_t out = start;
            while (left < middle && right < end) {
                buffer[out++] = reads_before(boxes[right], boxes[left]) ? boxes[right++] : boxes[left++];
            }
            while (left < middle) buffer[out++] = boxes[left++];
            while (right < end) buffer[out++] = boxes[right++];
        }
        boxes.swap(buffer);
    }
}

}  // namespace

bool reads_before(const DetBox& a, const DetBox& b) {
    const std::int64_t centre_a = (std::int64_t{a.y0} + a.y1) / 2;
    const std::int64_t centre_b = (std::int64_t{b.y0} + b.y1) / 2;
    const std::int64_t height_a = std::int64_t{a.y1} - a.y0;
    const std::int64_t height_b = std::int64_t{b.y1} - b.y0;
    std::int64_t tolerance = std::min(height_a, height_b) / 2;
    if (tolerance < 2) tolerance = 1;
    if (std::llabs(centre_a - centre_b) > tolerance) return centre_a < centre_b;
    return a.x0 < b.x0;
}

void sort_reading_order(std::vector<DetBox>& boxes) {
    if (boxes.size() < insertion_sort_limit) {
        insertion_sort(boxes);
    } else {
        merge_sort(boxes);
    }
}

}  // namespace deckforge::paddle
