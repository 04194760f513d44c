// Which program this is. The build defines these for every program it links
// around the driver: its name, the project's version, the sort body that
// its mySort() times, and whether it is a timing twin (its primitives count
// nothing).
#pragma once

extern const char* const kProgramName;
extern const char* const kVersion;
extern const char* const kSortBodyName;
extern const bool kTimingTwin;
