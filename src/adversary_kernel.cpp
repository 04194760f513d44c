// The sort body compiled a second time, for the adversary: in a namespace
// of its own, where myCompare() asks the adversary and the other
// primitives do their work uncounted. Every standard header comes first,
// so that the body's own includes, inside the namespace, add nothing
// there; its helpers and globals become this namespace's.
#include <bits/stdc++.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "adversary.h"
#include "sort_kernel.h"

namespace adversary_body {

adversary::Adversary* active = nullptr;

int32_t myCompare(int32_t a, int32_t b) { return active->compare(a, b); }

void arrSwap(int32_t* arr, int32_t i, int32_t j) {
  const int32_t temp = arr[i];
  arr[i] = arr[j];
  arr[j] = temp;
}

void myCopy(int32_t* arr, int32_t i, int32_t j) { arr[j] = arr[i]; }

void myCopy(const int32_t* from, int32_t i, int32_t* to, int32_t j) {
  to[j] = from[i];
}

#include "include_sort_body.h"

}  // namespace adversary_body

namespace {

// Whether the body's sortBody takes the harness's call. A body that
// defines it otherwise is stopped by the sort kernel, with a message that
// names the signature; here the call is left out so that the message is
// not buried under this file's errors.
template <typename T>
concept TakesTheHarnessCall = requires(T* a, int32_t N) {
  adversary_body::sortBody(a, N);
};

// The body's sortBody on a[0..N-1], where it takes the call (a template,
// so that the call is left out, not compiled, where it does not).
template <typename T>
void sortWithBody(T* a, int32_t N) {
  if constexpr (TakesTheHarnessCall<T>) adversary_body::sortBody(a, N);
}

}  // namespace

AdversaryRun runAdversary(int32_t N) {
  adversary::Adversary adversary(N);
  adversary_body::active = &adversary;
  std::vector<int32_t> identities(static_cast<size_t>(N));
  std::iota(identities.begin(), identities.end(), 0);
  sortWithBody(identities.data(), N);
  adversary_body::active = nullptr;
  AdversaryRun run;
  run.strayed = adversary.strayed();
  std::vector<int32_t> sorted = identities;
  std::sort(sorted.begin(), sorted.end());
  run.permutation = true;
  for (int32_t i = 0; i < N; ++i) {
    run.permutation = run.permutation && sorted[static_cast<size_t>(i)] == i;
  }
  run.inOrder =
      !run.strayed && run.permutation && adversary.inOrder(identities.data());
  run.input = adversary.input();
  return run;
}

std::optional<std::vector<int32_t>> adversaryInput(int32_t N) {
  AdversaryRun run = runAdversary(N);
  if (run.strayed) return std::nullopt;
  return std::move(run.input);
}
