// What the sort kernel that a program is linked with says of itself: the
// sort body its mySort() times, and whether its primitives count nothing
// (a timing twin's). Every variant of the kernel defines both, after the
// body, from what the build gave it.
#pragma once

extern const char* const kSortBodyName;
extern const bool kTimingTwin;
