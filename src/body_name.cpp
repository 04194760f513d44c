// The name of the sort body a program is built around, as the build gives
// it: compiled apart from the body, which cannot change it.
#include "program_identity.h"

const char* const kSortBodyName = SORTBENCH_SORT_BODY_NAME;
