// paired_timer RUNS COMMAND_A... -- COMMAND_B...: times two commands in
// alternating pairs (A, B, A, B, ...), so that whatever else the machine
// does weighs on both alike, and prints each one's median wall time and the
// median of the per-pair ratios A/B. Output of the commands is discarded.
// POSIX only, like the rest of the benchmark.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Runs `argv` to its end; returns its wall time in seconds, or -1.
double TimeOnce(char* const* argv) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0) _exit(127);
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle]
                                : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  int separator = 0;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) separator = i;
  }
  const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
  if (runs < 1 || separator < 3 || separator == argc - 1) {
    std::fprintf(stderr, "Usage: paired_timer RUNS A... -- B...\n");
    return 1;
  }
  argv[separator] = nullptr;
  char* const* a = argv + 2;
  char* const* b = argv + separator + 1;
  std::vector<double> timesA;
  std::vector<double> timesB;
  std::vector<double> ratios;
  for (int i = -runs / 10; i < runs; ++i) {  // a tenth more, to warm up
    const double timeA = TimeOnce(a);
    const double timeB = TimeOnce(b);
    if (timeA < 0 || timeB < 0) {
      std::fprintf(stderr, "paired_timer: a command failed\n");
      return 1;
    }
    if (i >= 0) {
      timesA.push_back(timeA);
      timesB.push_back(timeB);
      ratios.push_back(timeA / timeB);
    }
  }
  std::printf("%.6f %.6f %.2f\n", Median(timesA), Median(timesB),
              Median(ratios));
  return 0;
}
