#pragma once
// The peak of the test program's resident memory (VmHWM) over a stretch, from the memory it
// had at the start of it.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace kn::test {

class PeakMemory {
  public:
    PeakMemory() { restart(); }
    // Starts the stretch anew: the peak is set back to what is resident now.
    void restart() {
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = kb("VmRSS:");
    }
    // How far the peak rose above the start, in bytes.
    size_t rise() const {
        size_t peak = kb("VmHWM:");
        return peak > start_ ? (peak - start_) * 1024 : 0;
    }
    static size_t kb(const char* key) {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.compare(0, std::strlen(key), key) == 0)
                return std::strtoull(line.c_str() + std::strlen(key), nullptr, 10);
        return 0;
    }

  private:
    size_t start_ = 0;
};

} // namespace kn::test
