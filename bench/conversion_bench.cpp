// Times the conversion the way a user runs it: the real handler of the Open button, through
// the real runtime (offscreen), the open dialog answered by a timer; and in the same run
// coreutils `base64 -w0` on the same files. Prints one table:
//   handler cpu   the whole press of the Open button, the dialog included
//   convert cpu   from the dialog's answer to the end of the handler: read, encode, element,
//                 preview, buttons
//   encoder cpu   the Base64 encoder alone on warm buffers
//   base64 cpu    `base64 -w0 file > /dev/null`, user + system time of its process
//   ratio         convert cpu / base64 cpu
//   copy wall     the Copy button's handler: the whole element onto the clipboard
//   peak          the highest resident memory during the conversion, above the idle program
//
// Usage: conversion_bench [sizes in MiB...]   (default: 1 16 64)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/class.h"
#include "runtime/plugins/base64.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "shell/startup.h"
#include "window/window1.h"

namespace {

double cpuSeconds(const rusage& u) {
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double selfCpu() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return cpuSeconds(u);
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long statusKiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  }
  return -1;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// CPU seconds that `base64 -w0 file > /dev/null` takes, as its own process.
double base64Cpu(const std::string& file) {
  pid_t pid = fork();
  if (pid == 0) {
    FILE* devnull = std::freopen("/dev/null", "w", stdout);
    (void)devnull;
    execlp("base64", "base64", "-w0", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage u;
  wait4(pid, &status, 0, &u);
  return cpuSeconds(u);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Answers the next open dialog with `path`; records the CPU time at the moment it does.
void answerOpenDialog(const std::string& path, double* cpuAtAnswer) {
  QTimer::singleShot(0, [path, cpuAtAnswer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      answerOpenDialog(path, cpuAtAnswer);
      return;
    }
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(path));
    *cpuAtAnswer = selfCpu();
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1, 16, 64};
  const int runs = 5;

  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qargc = 1;
  char name[] = "conversion_bench";
  char* qargv[] = {name, nullptr};
  QApplication app(qargc, qargv);
  rt::RuntimeInit();
  initialize();
  rt::RunFrameworkInitialization(rt::code(&Startup));
  rt::Ref<rt::Window> window = Window1::Instance();
  rt::Object* w = window.get();

  char dir[] = "/tmp/pictomere-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  std::mt19937_64 random(42);

  std::printf("encoder: %s; %d runs each, medians\n", rt::Base64EncoderKind(), runs);
  std::printf("%6s | %12s %12s %12s %12s | %12s %7s | %10s | %14s %9s\n", "MiB", "handler cpu", "convert cpu",
              "encoder cpu", "base64 cpu", "convert wall", "ratio", "copy wall", "peak over idle", "x file");
  for (int mib : sizes) {
    std::string path = std::string(dir) + "/image " + std::to_string(mib) + ".bin";
    {
      std::vector<uint64_t> data(size_t(mib) << 17);
      for (auto& x : data) x = random();
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size() * 8));
    }
    std::vector<double> handlerCpu, convertCpu, referenceCpu, convertWall, copyWall, peaks, encoderCpu;
    {
      // The encoder alone, on warm buffers: it must not be the slow step.
      std::vector<unsigned char> in(size_t(mib) << 20, 7);
      std::vector<char> out((in.size() + 2) / 3 * 4);
      rt::Base64Encode(in.data(), in.size(), out.data());
      for (int run = 0; run < runs; ++run) {
        double e0 = selfCpu();
        rt::Base64Encode(in.data(), in.size(), out.data());
        encoderCpu.push_back(selfCpu() - e0);
      }
    }
    for (int run = 0; run < runs; ++run) {
      referenceCpu.push_back(base64Cpu(path));

      rt::Ref<rt::PushButton> button = rt::CallVirtual(w, Window1::kPushButton1);
      long idle = statusKiB("VmRSS:");
      resetPeak();
      double cpuAtAnswer = 0;
      answerOpenDialog(path, &cpuAtAnswer);
      double cpu0 = selfCpu();
      double wall0 = now();
      rt::CallVirtual(w, Window1::kPushButton1_Action, static_cast<rt::Object*>(button.get()));
      double wall1 = now();
      double cpu1 = selfCpu();
      long peak = statusKiB("VmHWM:");
      handlerCpu.push_back(cpu1 - cpu0);
      convertCpu.push_back(cpu1 - cpuAtAnswer);
      convertWall.push_back(wall1 - wall0);
      peaks.push_back(double(peak - idle) / 1024.0);

      rt::Ref<rt::PushButton> copy = rt::CallVirtual(w, Window1::kPushButton3);
      double c0 = now();
      rt::CallVirtual(w, Window1::kPushButton3_Action, static_cast<rt::Object*>(copy.get()));
      copyWall.push_back(now() - c0);
    }
    double ratio = median(convertCpu) / median(referenceCpu);
    std::printf("%6d | %11.1fms %11.1fms %11.1fms %11.1fms | %11.1fms %7.2f | %8.2fms | %11.1fMiB %9.2f\n", mib,
                median(handlerCpu) * 1e3, median(convertCpu) * 1e3, median(encoderCpu) * 1e3, median(referenceCpu) * 1e3,
                median(convertWall) * 1e3, ratio, median(copyWall) * 1e3, median(peaks), median(peaks) / mib);
    std::remove(path.c_str());
  }
  rmdir(dir);
  return 0;
}
