// The pseudo-random generator of the demo ledgers: SplitMix64, so that a seed
// gives the same ledger on every platform and standard library (the standard
// distributions are not specified bit for bit). Not for anything secret.
// A value type; one instance per thread.
#ifndef QRV_DEMO_PRNG_H_
#define QRV_DEMO_PRNG_H_

#include <cstddef>
#include <cstdint>

namespace qrv {

class Prng {
 public:
  explicit Prng(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi]; REQUIRES lo <= hi.
  int64_t Between(int64_t lo, int64_t hi) {
    return lo + static_cast<int64_t>(Next() % static_cast<uint64_t>(hi - lo + 1));
  }
  size_t Index(size_t n) { return static_cast<size_t>(Next() % n); }
  // True with probability p.
  bool Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }

 private:
  uint64_t state_;
};

}  // namespace qrv

#endif  // QRV_DEMO_PRNG_H_
