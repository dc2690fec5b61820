#include "platform/thread/Thread.h"
#include "platform/thread/Latch.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace plat::thread;

namespace {

struct Probe {
    std::atomic<int> runs{0};
    std::atomic<bool> selfSuspend{false};
    ThreadHandle self = nullptr;
};

uint32_t body(void* arg) {
    auto* p = static_cast<Probe*>(arg);
    p->runs++;
    if (p->selfSuspend) {
        suspendThread(p->self);  // blocks until resumed
        p->runs++;
    }
    return 0;
}

} // namespace

TEST(PlatformThread, CreatedSuspendedRunsOnlyAfterResume) {
    Probe probe;
    ThreadHandle h = createThread(body, &probe, true);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(waitThread(h, 50));
    EXPECT_EQ(probe.runs, 0);
    EXPECT_EQ(resumeThread(h), 1);
    EXPECT_TRUE(waitThread(h, 2000));
    EXPECT_EQ(probe.runs, 1);
    EXPECT_EQ(resumeThread(h), 0);  // never below zero
    closeThread(h);
}

TEST(PlatformThread, SelfSuspensionCountsWithOutsideSuspension) {
    Probe probe;
    probe.selfSuspend = true;
    ThreadHandle h = createThread(body, &probe, true);
    probe.self = h;
    EXPECT_EQ(resumeThread(h), 1);
    // Wait until the thread has suspended itself; an outside suspend stacks on it.
    for (int i = 0; i < 2000 && suspendCount(h) == 0; ++i) sleepMs(1);
    ASSERT_EQ(suspendCount(h), 1) << "the thread never suspended itself";
    EXPECT_EQ(suspendThread(h), 1);
    EXPECT_EQ(resumeThread(h), 2);
    EXPECT_FALSE(waitThread(h, 30));
    EXPECT_EQ(resumeThread(h), 1);
    EXPECT_TRUE(waitThread(h, 2000));
    EXPECT_EQ(probe.runs, 2);
    closeThread(h);
}

TEST(PlatformThread, ClosingARunningThreadLetsItFinish) {
    // The thread shares the probe's ownership: it may still read it after the test has seen
    // its run and returned.
    auto probe = std::make_shared<Probe>();
    auto* shared = new std::shared_ptr<Probe>(probe);
    ThreadHandle h = createThread(
        [](void* arg) -> uint32_t {
            std::unique_ptr<std::shared_ptr<Probe>> own(static_cast<std::shared_ptr<Probe>*>(arg));
            return body(own->get());
        },
        shared, false);
    ASSERT_NE(h, nullptr);
    closeThread(h);  // the thread keeps its own reference
    for (int i = 0; i < 400 && probe->runs == 0; ++i) sleepMs(5);
    EXPECT_EQ(probe->runs, 1);
}

TEST(PlatformThread, ClockIsMonotonicAndSleepWaits) {
    uint64_t before = tickMs64();
    sleepMs(30);
    EXPECT_GE(tickMs64() - before, 30u);
}

TEST(PlatformThread, PriorityIsRemembered) {
    Probe probe;
    ThreadHandle h = createThread(body, &probe, true);
    EXPECT_EQ(getPriority(h), kPriorityNormal);
    EXPECT_TRUE(setPriority(h, kPriorityBelowNormal));
    EXPECT_EQ(getPriority(h), kPriorityBelowNormal);
    resumeThread(h);
    EXPECT_TRUE(waitThread(h, 2000));
    closeThread(h);
}

namespace {

// Runs `check` in a child process and answers its exit status; the child is ended by an
// alarm after `seconds`, so a hang shows as a failure instead of a stuck test. `check`
// answers 0 when all is well, else a number that tells which step failed.
int inChild(const std::function<int()>& check, unsigned seconds = 10) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        alarm(seconds);
        _exit(check());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// Turns the calling (child) process into an ordinary user: without privileges and without
// leave to lower any thread's nice value.
bool becomeOrdinaryUser() {
    if (geteuid() == 0) {
        const gid_t nobodyGroup = 65534;
        const uid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobodyGroup) != 0 || setuid(nobody) != 0) return false;
    }
    rlimit none{0, 0};
    return setrlimit(RLIMIT_NICE, &none) == 0;
}

// A thread that tells, when asked, the scheduling policy and nice value it runs at.
struct SchedulingReport {
    std::atomic<int> asked{0};
    std::atomic<int> answered{0};
    std::atomic<int> policy{-1};
    std::atomic<int> nice{0};
    std::atomic<bool> stop{false};

    static uint32_t body(void* arg) {
        auto* r = static_cast<SchedulingReport*>(arg);
        while (!r->stop) {
            int question = r->asked;
            if (question != r->answered) {
                r->policy = sched_getscheduler(0);
                r->nice = getpriority(PRIO_PROCESS, 0);
                r->answered = question;
            }
            sleepMs(1);
        }
        return 0;
    }
    // False when the thread did not answer in time.
    bool ask() {
        int question = ++asked;
        for (int i = 0; i < 2000 && answered != question; ++i)
            sleepMs(1);
        return answered == question;
    }
};

} // namespace

// An ordinary user lowers a worker and raises it back to normal, and what the thread runs at
// is what getPriority() tells; a priority the system refuses is reported as refused.
TEST(PlatformThread, PriorityChangesAreTrueAndCanBeUndoneByAnOrdinaryUser) {
    int failedStep = inChild([] {
        if (!becomeOrdinaryUser()) return 1;
        // The nice value the test was started with (a developer may run the suite under
        // `nice`): priorities change the policy, never this value.
        errno = 0;
        const int startNice = getpriority(PRIO_PROCESS, 0);
        if (errno != 0) return 4;
        SchedulingReport report;
        ThreadHandle h = createThread(&SchedulingReport::body, &report, false);
        if (!h) return 2;
        struct Step {
            int32_t priority;
            bool accepted;
            int32_t after; // getPriority() afterwards
            int policy;    // what the thread runs under afterwards
        } steps[] = {
            {kPriorityBelowNormal, true, kPriorityBelowNormal, SCHED_BATCH},
            {kPriorityNormal, true, kPriorityNormal, SCHED_OTHER},
            {kPriorityLowest, true, kPriorityLowest, SCHED_BATCH},
            {kPriorityHighest, false, kPriorityLowest, SCHED_BATCH},
            {kPriorityNormal, true, kPriorityNormal, SCHED_OTHER},
            {kPriorityAboveNormal, false, kPriorityNormal, SCHED_OTHER},
        };
        int step = 10;
        for (const Step& s : steps) {
            if (setPriority(h, s.priority) != s.accepted) return step + 1;
            if (getPriority(h) != s.after) return step + 2;
            if (!report.ask()) return step + 3;
            if (report.policy != s.policy) return step + 4;
            if (report.nice != startNice) return step + 5;
            step += 10;
        }
        report.stop = true;
        if (!waitThread(h, 5000)) return 3;
        closeThread(h);
        return 0;
    });
    EXPECT_EQ(failedStep, 0) << "steps are numbered by tens from 10, in the table's order";
}

// A sleep that the system refuses outright returns instead of retrying for ever.
TEST(PlatformThread, SleepReturnsWhenTheSystemRefusesToSleep) {
    int result = inChild(
        [] {
            // Every sleep call fails with EPERM from here on.
            sock_filter filter[] = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clock_nanosleep, 2, 0),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_nanosleep, 1, 0),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
            };
            sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
            if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return 1;
            if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) return 2;
            sleepMs(50);
            return 0;
        },
        5);
    EXPECT_EQ(result, 0) << "1000 + SIGALRM: the sleep never returned";
}

// A signal that interrupts the sleep does not cut it short.
TEST(PlatformThread, SleepGoesOnAfterAnInterruptingSignal) {
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no automatic restart: nanosleep sees EINTR
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    std::atomic<uint64_t> slept{0};
    std::atomic<bool> sleeping{false};
    std::thread sleeper([&] {
        sleeping = true;
        uint64_t start = tickMs64();
        sleepMs(300);
        slept = tickMs64() - start;
    });
    for (int i = 0; i < 2000 && !sleeping; ++i)
        sleepMs(1);
    sleepMs(50);
    pthread_kill(sleeper.native_handle(), SIGUSR1);
    sleeper.join();
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_GE(slept.load(), 300u);
}

// A latch tells how it was opened, or that the bound ran out; only its first opening counts,
// and an opening on another thread wakes a waiter at once.
TEST(PlatformThread, ALatchTellsHowItOpenedOrThatTheWaitRanOut) {
    struct Case {
        std::vector<bool> openings;
        Latch::Result expected;
    };
    const Case cases[] = {
        {{true}, Latch::Result::kSucceeded},
        {{false}, Latch::Result::kFailed},
        {{false, true}, Latch::Result::kFailed},
        {{}, Latch::Result::kTimedOut},
    };
    for (const Case& c : cases) {
        Latch latch;
        for (bool ok : c.openings)
            latch.open(ok);
        EXPECT_EQ(latch.wait(20), c.expected) << c.openings.size();
    }
    Latch latch;
    std::thread opener([&] {
        sleepMs(20);
        latch.open(true);
    });
    EXPECT_EQ(latch.wait(60000), Latch::Result::kSucceeded);
    opener.join();
    latch.reset();
    EXPECT_EQ(latch.wait(1), Latch::Result::kTimedOut) << "closed again";
}
