/* The floor of a sweep, in C: the work the design asks of a run with the
   empty sort body and nothing else, written with the C library's streams.
   Per pass a fresh array of N rand() draws reduced to 1..N and summed, the
   listings below N = 100, two readings of the monotonic clock, the seven
   data file rows and the statistics block, every line flushed, the order
   check with its message, and the checksum. Its console report and
   data.csv are sortbench's, byte for byte but for the times: what a run
   cannot do without, against which the harness is measured. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static int64_t nanoseconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

/* A line of out: the text, a line feed, a flush. */
static void line(FILE* out, const char* text) {
  fputs(text, out);
  fputc('\n', out);
  fflush(out);
}

static void listing(const char* caption, const int32_t* a, int64_t N) {
  line(stdout, caption);
  for (int64_t i = 0; i < N; ++i) printf("%d, ", a[i]);
  line(stdout, "");
}

static void row(FILE* data, int64_t N, const char* category, const char* value) {
  fprintf(data, "%lld, %s, %s\n", (long long)N, category, value);
  fflush(data);
}

int main(void) {
  char text[64];
  fputs("KV7:  mySort() \n", stdout);
  FILE* data = fopen("data.csv", "w");
  if (data != NULL) line(data, "N, Category, Count");
  for (int pwr = 1; pwr <= 20; ++pwr) {
    const int64_t N = (int64_t)pow(2.0, pwr);
    int32_t* a = malloc((size_t)N * sizeof *a);
    if (a == NULL) return 1;
    uint32_t before = 0;
    for (int64_t i = 0; i < N; ++i) {
      a[i] = (int32_t)((int64_t)rand() % N + 1);
      before += (uint32_t)a[i];
    }
    if (N < 100) listing("Initial Values: ", a, N);
    const int64_t start = nanoseconds();
    const int64_t end = nanoseconds();
    const double seconds = (double)(end - start) / 1e9;
    if (N < 100) listing("\nSorted Values: ", a, N);
    const double logN = log2((double)N);
    if (data != NULL) {
      row(data, N, "compares", "0");
      row(data, N, "swaps", "0");
      row(data, N, "copies", "0");
      snprintf(text, sizeof text, "%g", logN);
      row(data, N, "(LOGARITHMIC)", text);
      snprintf(text, sizeof text, "%g", logN * (double)N);
      row(data, N, "(LINEARITHMIC)", text);
      snprintf(text, sizeof text, "%lld", (long long)N * N);
      row(data, N, "(QUADRATIC)________________________", text);
      snprintf(text, sizeof text, "%lld", (long long)N * N * N);
      row(data, N, "(CUBIC)________________________", text);
    }
    line(stdout, "\nPrint Stats");
    line(stdout, "--------------------------------------");
    printf("For value N = %d", (int)N);
    line(stdout, "");
    line(stdout, "Total Swaps = 0");
    line(stdout, "Total Compares = 0");
    printf("Time Duration %.10f seconds.", seconds);
    line(stdout, "");
    printf("Log(n) = %.10f(for reference)", logN);
    line(stdout, "");
    printf("nLog(n) = %.10f(for reference)", logN * (double)N);
    line(stdout, "");
    printf("N^2 = %lld(for reference)", (long long)N * N);
    line(stdout, "");
    for (int64_t i = 0; i + 1 < N; ++i) {
      if (a[i] > a[i + 1]) {
        printf("****  ERROR: mySort() failed - the array of size %lld is not "
               "in ascending order *****",
               (long long)N);
        line(stdout, "");
        line(stdout, "");
        break;
      }
    }
    uint32_t after = 0;
    for (int64_t i = 0; i < N; ++i) after += (uint32_t)a[i];
    if (after != before) {
      line(stdout,
           "****  ERROR: mySort() failed - data in the array appears "
           "corrupted after the sort ");
      line(stdout, "");
    }
    free(a);
  }
  if (data != NULL) fclose(data);
  line(stdout, "DONE");
  return 0;
}
