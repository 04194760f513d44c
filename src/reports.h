// Console reports of a pass: the value listings and the statistics block.
#pragma once

#include <cstdint>
#include <string_view>

// Writes the caption msg on a line of its own, then a[0..N-1] on one line,
// each value followed by ", ".
void printValues(std::string_view msg, const int32_t* a, int32_t N);

// Writes the statistics block of the pass of size N (counts, time and growth
// references), then clears compareCount and swapCount. From its time line on,
// every floating value on standard output is in fixed notation with 10
// decimals.
void printStats(int32_t N);
