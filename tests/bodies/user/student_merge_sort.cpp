// Test body written the way a user often writes one: int indices, a
// std::vector<int> buffer compared against int, a variable left over from
// debugging, and no include of the kernel header. It sorts correctly and
// counts every move. The left-over variable is warned of (it can hide a
// fault), the int indices are not, and no warning stops the build.
#include <vector>

void merge(int* a, int lo, int mid, int hi) {
  std::vector<int> left(mid - lo);
  for (int i = 0; i < left.size(); i++) myCopy(a, lo + i, left.data(), i);
  int i = 0, j = mid, k = lo;
  while (i < left.size() && j < hi) {
    if (myCompare(left[i], a[j]) <= 0)
      myCopy(left.data(), i++, a, k++);
    else
      myCopy(a, j++, k++);
  }
  while (i < left.size()) myCopy(left.data(), i++, a, k++);
}

void mergeSort(int* a, int lo, int hi) {
  int calls = 0;
  if (hi - lo < 2) return;
  int mid = (lo + hi) / 2;
  mergeSort(a, lo, mid);
  mergeSort(a, mid, hi);
  merge(a, lo, mid, hi);
}

void sortBody(int* a, int N) { mergeSort(a, 0, N); }
