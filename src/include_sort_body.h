// Compiles the sort body chosen at configure time (SORTBENCH_SORT_BODY)
// where it is included, as the body's translation unit (sort_body.cpp)
// does, and checks that it defines the sortBody that mySort() calls.
//
// A user's body gets the warnings that find real faults (-Wall, -Wextra,
// variable-length arrays, which a large N turns into a stack overflow),
// never as errors, and not those that ordinary int indices into a
// std::vector set off (sign and conversion warnings); a build with
// warnings as errors is for the project's own code, its examples and test
// bodies included, which the build marks with SORTBENCH_OWN_BODY. No
// include guard: the body's translation unit includes it once, where the
// body belongs.
#ifndef SORTBENCH_OWN_BODY
#pragma GCC diagnostic push
#pragma GCC diagnostic warning "-Wall"
#pragma GCC diagnostic warning "-Wextra"
#pragma GCC diagnostic warning "-Wvla"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include SORTBENCH_SORT_BODY  // NOLINT(bugprone-suspicious-include)
#ifndef SORTBENCH_OWN_BODY
#pragma GCC diagnostic pop
#endif

// Not in an anonymous namespace: from there a sortBody of the body's own
// anonymous namespace would hide the declared one instead of making the
// name ambiguous.
namespace sortbench_body_signature {

// Takes the address of one function; T only makes the call dependent.
template <typename T, typename F>
void takesOneFunction(F* /*function*/) {}

// Whether the name sortBody means one function alone after the body: the
// one that sort_kernel.h declares and mySort() calls. A body that defines
// sortBody with other parameters, in any namespace that this one sees,
// adds a second function, which mySort() would not call, and the name's
// address becomes ambiguous, which makes this false at compile time.
template <typename T>
concept SortBodyIsTheDeclaredOne = requires {
  takesOneFunction<T>(&sortBody);
};

}  // namespace sortbench_body_signature

static_assert(sortbench_body_signature::SortBodyIsTheDeclaredOne<void>,
              SORTBENCH_SORT_BODY
              " must define void sortBody(int32_t* a, int32_t N), and no "
              "other function called sortBody");
