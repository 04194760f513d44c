// The name of the sort body of a program that does not link the body (the
// verdict), as the build gives it: compiled apart from the body, which
// cannot change it.
#include "program_identity.h"

const char* const kSortBodyName = SORTBENCH_SORT_BODY_NAME;
