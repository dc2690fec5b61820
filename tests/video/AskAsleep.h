#pragma once
// Asking something on a thread of its own and going on once that thread waits inside it
// (header only): a question asked while something it waits for is held back is then really
// asked before the test lets that go.
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace kn::test {

// Runs `ask` on a thread of its own and returns once that thread has either answered or
// gone to sleep inside it (waiting for something): a question asked too early is then
// really asked before the load goes on.
template <class Ask> std::future<bool> askAndWaitUntilAsleep(Ask ask) {
    auto tid = std::make_shared<std::atomic<long>>(0);
    std::future<bool> answer = std::async(std::launch::async, [tid, ask] {
        tid->store(::syscall(SYS_gettid));
        return ask();
    });
    auto sleeping = [&] {
        long id = tid->load();
        if (!id) return false;
        std::ifstream stat("/proc/self/task/" + std::to_string(id) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        size_t end = text.rfind(')');
        return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S';
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready && !sleeping() &&
           std::chrono::steady_clock::now() < deadline) {
    }
    return answer;
}

} // namespace kn::test
