// Which program this is. The build defines these for every program it links
// around the driver: its name, the project's version and the sort body that
// its mySort() times.
#pragma once

extern const char* const kProgramName;
extern const char* const kVersion;
extern const char* const kSortBodyName;
