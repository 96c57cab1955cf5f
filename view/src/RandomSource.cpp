#include <chrono>
#include <random>

#include "zolva/ZolvaImage.h"

namespace zolva {
namespace {

class TClockSeededRandom final : public TRandomSource {
 public:
  // Seeded with the time of day to the millisecond, so every run plays differently.
  TClockSeededRandom() : engine_(static_cast<std::uint32_t>(MillisecondsOfDay())) {}

  int Random(int n) override { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

 private:
  static long long MillisecondsOfDay() {
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    return now.count() % duration_cast<milliseconds>(days(1)).count();
  }

  std::mt19937 engine_;
};

}  // namespace

std::unique_ptr<TRandomSource> ClockSeededRandom() {
  return std::make_unique<TClockSeededRandom>();
}

}  // namespace zolva
