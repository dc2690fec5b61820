/*
 * Tests the file chooser in plat::chooser at three levels: the pure helpers in detail (request
 * paths, parent window text, address-to-path conversion, program lookup, splitting helper output),
 * the one-shot choose() run against stub zenity and kdialog scripts in temporary folders, and the
 * asynchronous Chooser with open and close. The portal tests share one private dbus-daemon per
 * suite. On it, a TestPortal serves the FileChooser interface on its own thread, records each call
 * and sends its Response signal before the method reply. Outcome lets a test block on Chooser's
 * done callback through a condition variable instead of a timeout.
 */
#include "platform/chooser/Chooser.h"
#include "platform/chooser/Internal.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The daemon is spawned with the test's own environment, passed explicitly to posix_spawnp.
extern char** environ;

using namespace plat::chooser;
namespace fs = std::filesystem;

namespace {

// mkdtemp replaces the six X characters in place and creates a folder only the user may enter. An
// empty string is returned when it fails.
std::string makeTempDir() {
    char tmpl[] = "/tmp/kn-chooser-XXXXXX";
    char* dir = ::mkdtemp(tmpl);
    return dir ? std::string(dir) : std::string();
}

// The mode is set after the stream is closed, so it does not depend on the umask applied at
// creation. The stub scripts need 0755 to be run as programs.
void writeFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    ::chmod(path.c_str(), mode);
}

// Reads raw bytes, so NULs and non-UTF-8 names survive. If the file cannot be opened, both
// iterators are at end and the result is empty.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A session bus of the test's own: dbus-daemon with a configuration that lets anyone own
// and call anything, listening in a temporary folder.
class PrivateBus {
public:
    // The listen address is a unix socket folder inside the temporary folder, so each run gets its
    // own bus. Allowing own="*" lets TestPortal take the portal's well-known name.
    PrivateBus() {
        dir_ = makeTempDir();
        std::string config = dir_ + "/bus.conf";
        writeFile(config, "<busconfig>\n"
                          "  <type>session</type>\n"
                          "  <listen>unix:dir=" + dir_ + "</listen>\n"
                          "  <auth>EXTERNAL</auth>\n"
                          "  <policy context=\"default\">\n"
                          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                          "    <allow eavesdrop=\"true\"/>\n"
                          "    <allow own=\"*\"/>\n"
                          "  </policy>\n"
                          "</busconfig>\n");
        // O_CLOEXEC keeps both ends out of the daemon except for the copy dup2 places on
        // descriptor 1. dup2 clears the flag on that copy.
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // --print-address=1 makes the daemon write its address to descriptor 1, which is the
        // pipe's write end here.
        posix_spawn_file_actions_adddup2(&files, out[1], 1);
        // Its complaint that it may not raise its file limit is no failure.
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        std::string configArg = "--config-file=" + config;
        const char* argv[] = {"dbus-daemon", configArg.c_str(), "--nofork", "--print-address=1", nullptr};
        // posix_spawnp looks up dbus-daemon on PATH. Before reading, the parent closes its own
        // write end, so a daemon that dies without printing makes read return 0 instead of
        // blocking.
        int failed = ::posix_spawnp(&pid_, "dbus-daemon", &files, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&files);
        ::close(out[1]);
        // On a failed spawn the address stays empty, and SetUp turns that into a failed assertion
        // for every portal test.
        if (failed != 0) {
            pid_ = -1;
            ::close(out[0]);
            return;
        }
        // The daemon prints its address once it listens.
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
        ::close(out[0]);
    }
    // Sends SIGTERM, then waitpid reaps the child. remove_all takes an error_code so the
    // destructor never throws.
    ~PrivateBus() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // This is the single line the daemon printed, without its line break. It is empty if the
    // daemon never started.
    const std::string& address() const { return address_; }

private:
    std::string dir_;
    std::string address_;
    // -1 means there is no child to signal in the destructor.
    pid_t pid_ = -1;
};

// Introspection data for the part of the file chooser served here: OpenFile and SaveFile, which
// both return a request handle, and the version property. The tests show a version below 3 keeps
// folder requests away from the portal.
const char* kPortalXml =
    "<node>"
    "  <interface name='org.freedesktop.portal.FileChooser'>"
    "    <method name='OpenFile'>"
    "      <arg type='s' name='parent_window' direction='in'/>"
    "      <arg type='s' name='title' direction='in'/>"
    "      <arg type='a{sv}' name='options' direction='in'/>"
    "      <arg type='o' name='handle' direction='out'/>"
    "    </method>"
    "    <method name='SaveFile'>"
    "      <arg type='s' name='parent_window' direction='in'/>"
    "      <arg type='s' name='title' direction='in'/>"
    "      <arg type='a{sv}' name='options' direction='in'/>"
    "      <arg type='o' name='handle' direction='out'/>"
    "    </method>"
    "    <property name='version' type='u' access='read'/>"
    "  </interface>"
    "</node>";
// This interface is registered at each request handle, so that Chooser::close has a Close method
// to call there.
const char* kRequestXml =
    "<node>"
    "  <interface name='org.freedesktop.portal.Request'>"
    "    <method name='Close'/>"
    "  </interface>"
    "</node>";

// The desktop portal's file chooser as the test wants it to answer, on a thread of its own
// with its own main context. Every call is recorded.
class TestPortal {
public:
    // Uris sends Response code 0 with the uris, Cancel sends 1, Fail sends 2. Hold sends no
    // Response, so the request stays open until it is closed or the portal stops.
    enum class Answer { Uris, Cancel, Fail, Hold };
    struct Call {
        // method is OpenFile or SaveFile, sender is the caller's unique bus name, and handle is
        // the request path built from sender and handle_token.
        std::string method, sender, parentWindow, title, handle;
        std::map<std::string, std::string> options;  // each value as GVariant prints it
    };

    // Blocks until run has connected, registered the portal object and asked for the name. This
    // makes owned() meaningful as soon as the constructor returns. If the connection fails, ready_
    // is still set and owned() is false.
    TestPortal(const std::string& address, Answer answer, std::vector<std::string> uris = {}, uint32_t version = 3)
        : answer_(answer), uris_(std::move(uris)), version_(version) {
        thread_ = std::thread([this, address] { run(address); });
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return ready_; });
    }
    // Safe to reach after an explicit stop(), because stop() returns early once the loop is gone.
    ~TestPortal() { stop(); }

    // Leaves the bus (the portal's name goes with its connection).
    void stop() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            // run clears loop_ after its loop ends, so a second stop() neither quits a dead loop
            // nor joins the thread twice.
            if (!loop_) return;
            g_main_loop_quit(loop_);
        }
        thread_.join();
    }
    // owned_ is written before ready_ is published under the lock the constructor waits on, and
    // never changes after that.
    bool owned() const { return owned_; }
    // Returns a copy taken under the lock, since onMethod appends from the portal thread.
    std::vector<Call> calls() {
        std::lock_guard<std::mutex> hold(lock_);
        return calls_;
    }
    // Waits with no timeout until at least one call has been recorded. onMethod notifies only
    // after its reply has been queued.
    void waitForCall() {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return !calls_.empty(); });
    }
    std::vector<std::string> closed() {
        std::lock_guard<std::mutex> hold(lock_);
        return closed_;
    }
    void waitForClose() {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return !closed_.empty(); });
    }

private:
    // Everything GDBus-related lives and is destroyed on this thread. It sets up, publishes
    // readiness, runs the loop until stop(), then tears down.
    void run(const std::string& address) {
        GMainContext* context = g_main_context_new();
        // Pushing the context as the thread default makes the connection and the objects
        // registered here deliver their callbacks into this context. Only this thread iterates it.
        g_main_context_push_thread_default(context);
        GMainLoop* loop = g_main_loop_new(context, FALSE);
        // These flags make GDBus authenticate and register with the bus, so the connection gets a
        // unique name. On failure, bus is null and nothing is registered or owned.
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* portal = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
        request_ = g_dbus_node_info_new_for_xml(kRequestXml, nullptr);
        // Method calls go to onMethod and reads of the version property go to onGetProperty.
        // Setting properties is not handled.
        static const GDBusInterfaceVTable vtable = {onMethod, onGetProperty, nullptr, {nullptr}};
        // The object is registered before the name is requested, so a call arriving as soon as the
        // name is owned finds it.
        guint object = bus ? g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop",
                                                               portal->interfaces[0], &vtable, this, nullptr, nullptr)
                           : 0;
        if (bus) {
            // owned_ becomes true only when RequestName answers with code 1. With no bus or no
            // reply it stays false.
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            if (reply) {
                guint32 code = 0;
                g_variant_get(reply, "(u)", &code);
                owned_ = code == 1;
                g_variant_unref(reply);
            }
        }
        {
            // loop_ and ready_ are published together under the lock, after the name request,
            // which wakes the constructor.
            std::lock_guard<std::mutex> hold(lock_);
            loop_ = loop;
            ready_ = true;
        }
        changed_.notify_all();
        g_main_loop_run(loop);
        {
            std::lock_guard<std::mutex> hold(lock_);
            // A null loop_ tells stop() that the portal has already left.
            loop_ = nullptr;
        }
        if (object) g_dbus_connection_unregister_object(bus, object);
        // Every per-request object is unregistered, including those that were already closed.
        for (guint id : requests_) g_dbus_connection_unregister_object(bus, id);
        if (bus) {
            // Replies already given go out before the portal leaves.
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            // Closing the connection drops the portal's name along with it. This is how the portal
            // "leaves the bus" in APortalThatLeavesTheBusEndsTheWait.
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        // Dispatches whatever is still pending in this context without blocking, before the
        // context is popped and released.
        while (g_main_context_iteration(context, FALSE)) {
        }
        g_dbus_node_info_unref(portal);
        g_dbus_node_info_unref(request_);
        g_main_loop_unref(loop);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    // Only version is known, and it answers with the number given to the constructor. Any other
    // name is an unknown-property error.
    static GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                   GError** error, gpointer self) {
        if (g_strcmp0(name, "version") == 0) return g_variant_new_uint32(static_cast<TestPortal*>(self)->version_);
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
        return nullptr;
    }

    // Records the object path whose Close was called, wakes waitForClose, and replies with no
    // values.
    static void onClose(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*, GVariant*,
                        GDBusMethodInvocation* invocation, gpointer self) {
        auto* portal = static_cast<TestPortal*>(self);
        {
            std::lock_guard<std::mutex> hold(portal->lock_);
            portal->closed_.push_back(path);
        }
        portal->changed_.notify_all();
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    // Records the call, derives the request handle, registers a Request object there, optionally
    // emits the Response, then replies with the handle.
    static void onMethod(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                         GVariant* params, GDBusMethodInvocation* invocation, gpointer self) {
        auto* portal = static_cast<TestPortal*>(self);
        Call call;
        call.method = method;
        call.sender = sender;
        const gchar *parent = nullptr, *title = nullptr;
        GVariantIter* options = nullptr;
        // The & formats borrow the strings from params, which outlives this function. The options
        // iterator must be freed separately.
        g_variant_get(params, "(&s&sa{sv})", &parent, &title, &options);
        call.parentWindow = parent;
        call.title = title;
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        std::string token;
        // g_variant_iter_loop frees the previous key and value on each round. g_variant_print
        // without type annotations gives, for example, 'my report.html' for a string and
        // b'/srv/media' for a bytestring.
        while (g_variant_iter_loop(options, "{&sv}", &key, &value)) {
            gchar* printed = g_variant_print(value, FALSE);
            call.options[key] = printed;
            g_free(printed);
            // handle_token is read as a string. Without it the token is empty and the handle ends
            // in a slash.
            if (g_strcmp0(key, "handle_token") == 0) token = g_variant_get_string(value, nullptr);
        }
        g_variant_iter_free(options);
        // Drops the leading ':' of the unique name and turns dots into underscores. For example,
        // sender ":1.42" with token "tok_1" gives ".../request/1_42/tok_1", the same spelling
        // detail::requestPath is tested to produce.
        std::string mangled = sender + 1;
        for (char& c : mangled)
            if (c == '.') c = '_';
        call.handle = "/org/freedesktop/portal/desktop/request/" + mangled + "/" + token;

        static const GDBusInterfaceVTable requestTable = {onClose, nullptr, nullptr, {nullptr}};
        // The registration id is kept so run can unregister it on this thread. The same Request
        // introspection serves every handle.
        portal->requests_.push_back(g_dbus_connection_register_object(
            bus, call.handle.c_str(), portal->request_->interfaces[0], &requestTable, portal, nullptr, nullptr));
        // Kept before anything is sent: the caller may look at the calls as soon as it has
        // the answer.
        {
            std::lock_guard<std::mutex> hold(portal->lock_);
            portal->calls_.push_back(call);
        }
        if (portal->answer_ != Answer::Hold) {
            // The answer goes out before the method's reply: a caller that subscribes only
            // after the reply would miss it.
            GVariantBuilder results;
            g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
            // Answer::Uris maps to 0, Cancel to 1, and anything else reaching here (only Fail) to
            // 2.
            uint32_t code = portal->answer_ == Answer::Uris ? 0 : portal->answer_ == Answer::Cancel ? 1 : 2;
            // The uris entry is added only for code 0. An empty uris list is still sent as an
            // empty array, which the tests expect Chooser to report as Failed.
            if (code == 0) {
                GVariantBuilder uris;
                g_variant_builder_init(&uris, G_VARIANT_TYPE_STRING_ARRAY);
                for (const std::string& uri : portal->uris_) g_variant_builder_add(&uris, "s", uri.c_str());
                g_variant_builder_add(&results, "{sv}", "uris", g_variant_builder_end(&uris));
            }
            // The signal is addressed to the caller alone and sent from the handle path, with the
            // results dictionary as its second value.
            g_dbus_connection_emit_signal(bus, sender, call.handle.c_str(), "org.freedesktop.portal.Request",
                                          "Response", g_variant_new("(ua{sv})", code, &results), nullptr);
        }
        // The handle returned equals the path the Response was sent from. The condition is
        // notified after the reply is queued.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", call.handle.c_str()));
        portal->changed_.notify_all();
    }

    // These are fixed at construction and only read on the portal thread.
    Answer answer_;
    std::vector<std::string> uris_;
    uint32_t version_;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool ready_ = false;
    bool owned_ = false;
    // Non-null only while run's loop is running. Guarded by lock_.
    GMainLoop* loop_ = nullptr;
    // Shared by every registered Request object and released when run ends.
    GDBusNodeInfo* request_ = nullptr;
    // Used only on the portal thread, so it takes no lock.
    std::vector<guint> requests_;
    std::vector<Call> calls_;
    // Object paths in the order their Close calls arrived. Guarded by lock_.
    std::vector<std::string> closed_;
};

// A folder with a stub helper program: it writes the arguments it got (each ended by a NUL)
// to "argv", prints the file "output" and exits with the status in "status".
class StubHelper {
public:
    // The script finds its files through dirname "$0". If "ready" is a FIFO, it writes one line to
    // it and then execs sleep, so the helper stays running until it is killed. Otherwise it prints
    // "output" and exits with "status".
    explicit StubHelper(const std::string& name, const std::string& output = "", int status = 0) {
        dir_ = makeTempDir();
        writeFile(dir_ + "/" + name,
                  "#!/bin/sh\n"
                  "d=$(dirname \"$0\")\n"
                  "printf '%s\\0' \"$@\" > \"$d/argv\"\n"
                  "if [ -p \"$d/ready\" ]; then echo > \"$d/ready\"; exec sleep 600; fi\n"
                  "cat \"$d/output\"\n"
                  "exit $(cat \"$d/status\")\n",
                  0755);
        setAnswer(output, status);
    }
    ~StubHelper() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // Rewrites both files, so one stub can answer several choose() calls in turn, as the kdialog
    // test does.
    void setAnswer(const std::string& output, int status) {
        writeFile(dir_ + "/output", output);
        writeFile(dir_ + "/status", std::to_string(status));
    }
    // Makes the stub signal through a pipe that it runs, then wait until it is stopped.
    void hangAfterStart() { ::mkfifo((dir_ + "/ready").c_str(), 0600); }
    // Opening a FIFO for reading blocks until the stub opens it for writing. The reads end at EOF
    // once the echo's redirection closes, just before exec sleep.
    void waitUntilStarted() {
        int fd = ::open((dir_ + "/ready").c_str(), O_RDONLY);
        char c;
        while (::read(fd, &c, 1) > 0) {
        }
        ::close(fd);
    }
    // Splits on NUL. Because each argument ends in a NUL, "a\0b\0" gives {"a", "b"}. $0 is not
    // among them, which is why expectations drop their first element. A missing file gives no
    // arguments.
    std::vector<std::string> argv() const {
        std::string all = readFile(dir_ + "/argv");
        std::vector<std::string> args;
        size_t start = 0;
        for (size_t at; (at = all.find('\0', start)) != std::string::npos; start = at + 1)
            args.push_back(all.substr(start, at - start));
        return args;
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// What a Chooser's `done` reported, waited for without a clock.
class Outcome {
public:
    // The callback keeps a pointer to this Outcome, so the Outcome must outlive every call to it.
    // A later result replaces an earlier one.
    std::function<void(const Result&)> callback() {
        return [this](const Result& r) {
            std::lock_guard<std::mutex> hold(lock_);
            result_ = r;
            changed_.notify_all();
        };
    }
    // Waits with no timeout until the callback has run, then returns a copy of the result.
    Result wait() {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return result_.has_value(); });
        return *result_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::optional<Result> result_;
};

// A fixed home makes kdialog's starting folder predictable, for example "/home/someone" or
// "/home/someone/my report.html". No bus address is set here.
Environment noBus(const std::string& searchPath) {
    Environment env;
    env.searchPath = searchPath;
    env.home = "/home/someone";
    return env;
}

// The title has quotes and the suggested name has a space. Window 0x1a00003 reaches the helpers as
// the decimal 27262979 and the portal as "x11:1a00003". The first filter becomes the portal's
// current_filter.
Request saveRequest() {
    Request r;
    r.kind = Kind::SaveFile;
    r.title = "Save \"the\" Report";
    r.parentXid = 0x1a00003;
    r.suggestedName = "my report.html";
    r.filters = {{"Text", {"*.txt"}}, {"Web page", {"*.html", "*.htm"}}};
    return r;
}

} // namespace

// --- pieces ---

TEST(PlatformChooser, RequestPathAndParentWindowAreThePortalsSpelling) {
    // Every dot after the leading colon is replaced, including in ":12.3.4".
    EXPECT_EQ(detail::requestPath(":1.42", "tok_1"), "/org/freedesktop/portal/desktop/request/1_42/tok_1");
    EXPECT_EQ(detail::requestPath(":12.3.4", "t"), "/org/freedesktop/portal/desktop/request/12_3_4/t");
    EXPECT_EQ(detail::parentWindowText(0x1a00003), "x11:1a00003");
    // Window 0 means no parent, and the portal receives an empty string.
    EXPECT_EQ(detail::parentWindowText(0), "");
}

// localhost counts as local, the scheme is compared without regard to case, and percent escapes
// decode to raw bytes, including non-UTF-8 bytes and a line break. Other hosts, other schemes,
// bare paths and "file:" without "//" give no path.
TEST(PlatformChooser, OnlyLocalFileAddressesBecomePaths) {
    struct Case {
        const char* uri;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///tmp/a%20b.mkv", "/tmp/a b.mkv"},
        {"file://localhost/srv/x.mp4", "/srv/x.mp4"},
        {"FILE:///upper", "/upper"},
        {"file:///tmp/%FF%FE.avi", "/tmp/\xff\xfe.avi"},
        {"file:///tmp/line%0Abreak", "/tmp/line\nbreak"},
        {"file://otherhost/x.mp4", std::nullopt},
        {"sftp://host/x.mp4", std::nullopt},
        {"/tmp/plain", std::nullopt},
        {"file:relative", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(detail::pathFromUri(c.uri), c.path) << c.uri;
}

// The folder holds a runnable zenity and a kdialog without the execute bit. The first search entry
// does not exist and is skipped.
TEST(PlatformChooser, HelpersAreFoundOnlyAsExecutablesInAbsoluteFolders) {
    StubHelper stub("zenity");
    writeFile(stub.dir() + "/kdialog", "not runnable", 0644);
    EXPECT_EQ(detail::findProgram("zenity", "/nonexistent:" + stub.dir()), stub.dir() + "/zenity");
    EXPECT_EQ(detail::findProgram("kdialog", stub.dir()), "");
    EXPECT_EQ(detail::findProgram("zenity", ""), "");
    // A relative entry (the current folder to a shell) is never searched.
    std::string cwd = fs::current_path();
    // With the stub's folder as the working directory, "." would find zenity if relative entries
    // were searched. ":." also includes an empty entry.
    fs::current_path(stub.dir());
    EXPECT_EQ(detail::findProgram("zenity", ":."), "");
    fs::current_path(cwd);
}

// Zenity is run with --separator=//, so paths come out joined by "//" followed by the next path's
// leading "/". That is why "///" separates them. Only the final line break is removed: "/a/x\n\n"
// keeps one. An empty piece or a relative path rejects the whole output.
TEST(PlatformChooser, HelperOutputSplitsIntoPaths) {
    using Paths = std::optional<std::vector<std::string>>;
    struct Case {
        const char* what;
        Kind kind;
        std::string output;
        Paths zenity;
    } cases[] = {
        {"one file", Kind::OpenFiles, "/a/b c.mkv\n", Paths({"/a/b c.mkv"})},
        {"three files", Kind::OpenFiles, "/a/x.mkv///a/y.mkv///b/z\n", Paths({"/a/x.mkv", "/a/y.mkv", "/b/z"})},
        {"line break in a name", Kind::OpenFiles, "/a/line\nbreak///a/y\n", Paths({"/a/line\nbreak", "/a/y"})},
        {"name ending in a line break", Kind::SaveFile, "/a/x\n\n", Paths({"/a/x\n"})},
        {"not UTF-8", Kind::OpenFiles, "/a/\xff\xfe.avi\n", Paths({"/a/\xff\xfe.avi"})},
        {"folder", Kind::OpenFolder, "/home/me/My Videos\n", Paths({"/home/me/My Videos"})},
        {"folder with the separator's pair", Kind::OpenFolder, "/\n", Paths({"/"})},
        {"nothing", Kind::OpenFiles, "", std::nullopt},
        {"relative", Kind::SaveFile, "report.txt\n", std::nullopt},
        {"empty piece", Kind::OpenFiles, "/a//\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(detail::zenityPaths(c.output, c.kind), c.zenity) << c.what;

    // kdialog writes one line per file: a line that alone names nothing continues the name.
    auto exists = [](const std::string& p) { return p == "/v/a" || p == "/v/two\nlines" || p == "/v/b"; };
    EXPECT_EQ(detail::kdialogPaths("/v/a\n/v/b\n", Kind::OpenFiles, exists), Paths({"/v/a", "/v/b"}));
    EXPECT_EQ(detail::kdialogPaths("/v/two\nlines\n/v/b\n", Kind::OpenFiles, exists),
              Paths({"/v/two\nlines", "/v/b"}));
    // "/v/x" does not exist, so the next line is appended to it, even though "/v/b" alone would
    // exist.
    EXPECT_EQ(detail::kdialogPaths("/v/x\n/v/b\n", Kind::OpenFiles, exists), Paths({"/v/x\n/v/b"}));
    EXPECT_EQ(detail::kdialogPaths("v/a\n", Kind::OpenFiles, exists), std::nullopt);
    // Folders are read the same way, so a folder name with a line break is rejoined.
    EXPECT_EQ(detail::kdialogPaths("/v/dir with\nbreak\n", Kind::OpenFolder, exists), Paths({"/v/dir with\nbreak"}));
}

// --- the helper programs ---

TEST(PlatformChooser, ZenityGetsItsArgumentsAsTheyAre) {
    using Args = std::vector<std::string>;
    // The "|" in the filter name is dropped, leaving "Media  all" with two spaces, because " | "
    // separates the name from the patterns in --file-filter.
    Request open;
    open.kind = Kind::OpenFiles;
    open.title = "Open 'several' files";
    open.filters = {{"Media | all", {"*.mkv", "*.mp4"}}};
    // The folder request gets a trailing slash on --filename and passes no filters, even though it
    // has some.
    Request folder;
    folder.kind = Kind::OpenFolder;
    folder.title = "Folder";
    folder.folder = "/data/my films";
    folder.filters = open.filters;
    struct Case {
        const char* what;
        Request request;
        Args argv;
    } cases[] = {
        {"open", open,
         Args{"zenity", "--file-selection", "--title=Open 'several' files", "--multiple", "--separator=//",
              "--file-filter=Media  all | *.mkv *.mp4"}},
        {"folder", folder,
         Args{"zenity", "--file-selection", "--title=Folder", "--directory", "--filename=/data/my films/"}},
        {"save", saveRequest(),
         Args{"zenity", "--file-selection", "--title=Save \"the\" Report", "--attach=27262979", "--save",
              "--confirm-overwrite", "--filename=my report.html", "--file-filter=Text | *.txt",
              "--file-filter=Web page | *.html *.htm"}},
    };
    // Each case gets a fresh stub, so argv reflects that case alone.
    for (const Case& c : cases) {
        StubHelper stub("zenity", "/x/y\n", 0);
        Result result = choose(c.request, noBus(stub.dir()));
        EXPECT_EQ(stub.argv(), Args(c.argv.begin() + 1, c.argv.end())) << c.what;
        EXPECT_EQ(result.backend, Backend::Zenity) << c.what;
        EXPECT_EQ(result.status, Status::Chosen) << c.what;
        EXPECT_EQ(result.paths, Args{"/x/y"}) << c.what;
    }
}

// The cases cover exit 1 with no output (Cancelled), exit 255 (Failed), and exit 0 with a relative
// line (Failed). The error text is empty exactly when the status is not Failed.
TEST(PlatformChooser, ZenityAnswersBecomeResults) {
    struct Case {
        const char* what;
        Kind kind;
        std::string output;
        int status;
        Status expected;
        std::vector<std::string> paths;
    } cases[] = {
        {"several with spaces, a line break and not UTF-8", Kind::OpenFiles,
         "/m/a b.mkv///m/new\nline.mp4///m/\xe9t\xe9.avi\n", 0, Status::Chosen,
         {"/m/a b.mkv", "/m/new\nline.mp4", "/m/\xe9t\xe9.avi"}},
        {"save", Kind::SaveFile, "/m/out put.json\n", 0, Status::Chosen, {"/m/out put.json"}},
        {"cancelled", Kind::OpenFiles, "", 1, Status::Cancelled, {}},
        {"broken", Kind::OpenFolder, "", 255, Status::Failed, {}},
        {"garbage", Kind::OpenFolder, "not a path\n", 0, Status::Failed, {}},
    };
    for (const Case& c : cases) {
        StubHelper stub("zenity", c.output, c.status);
        Request request;
        request.kind = c.kind;
        Result result = choose(request, noBus(stub.dir()));
        EXPECT_EQ(result.status, c.expected) << c.what;
        EXPECT_EQ(result.paths, c.paths) << c.what;
        EXPECT_EQ(result.status == Status::Failed, !result.error.empty()) << c.what;
    }
}

TEST(PlatformChooser, KdialogGetsItsArgumentsAndItsLinesAreJoinedWhereANameHoldsABreak) {
    // Real files are created so the existence check can rejoin "two\nlines.mp4" from its two
    // output lines.
    std::string files = makeTempDir();
    std::vector<std::string> names = {files + "/a b.mkv", files + "/two\nlines.mp4", files + "/\xff.avi"};
    for (const std::string& n : names) writeFile(n, "");
    StubHelper stub("kdialog", names[0] + "\n" + names[1] + "\n" + names[2] + "\n", 0);
    Request open;
    open.kind = Kind::OpenFiles;
    open.title = "Open";
    open.parentXid = 77;
    open.filters = {{"Media", {"*.mkv", "*.mp4"}}, {"All", {"*"}}};
    Result result = choose(open, noBus(stub.dir()));
    EXPECT_EQ(result.backend, Backend::Kdialog);
    EXPECT_EQ(result.status, Status::Chosen);
    EXPECT_EQ(result.paths, names);
    // kdialog gets the start folder (home when none is set), filters as "patterns|name" joined by
    // line breaks, and --multiple with --separate-output for several files.
    EXPECT_EQ(stub.argv(), (std::vector<std::string>{"--title", "Open", "--attach", "77", "--getopenfilename",
                                                     "/home/someone", "*.mkv *.mp4|Media\n*|All", "--multiple",
                                                     "--separate-output"}));

    // A single line is taken as it stands, even though no "new dir" was created.
    stub.setAnswer(files + "/new dir\n", 0);
    Request folder;
    folder.kind = Kind::OpenFolder;
    folder.title = "Folder";
    folder.folder = files;
    result = choose(folder, noBus(stub.dir()));
    EXPECT_EQ(result.paths, std::vector<std::string>{files + "/new dir"});
    // A folder request starts in the requested folder and passes no filter argument.
    EXPECT_EQ(stub.argv(), (std::vector<std::string>{"--title", "Folder", "--getexistingdirectory", files}));

    stub.setAnswer("", 1);
    result = choose(saveRequest(), noBus(stub.dir()));
    EXPECT_EQ(result.status, Status::Cancelled);
    // A save request starts at home joined with the suggested name. Exit 1 gives Cancelled.
    EXPECT_EQ(stub.argv(), (std::vector<std::string>{"--title", "Save \"the\" Report", "--attach", "27262979",
                                                     "--getsavefilename", "/home/someone/my report.html",
                                                     "*.txt|Text\n*.html *.htm|Web page"}));
    std::error_code ignored;
    fs::remove_all(files, ignored);
}

TEST(PlatformChooser, TheDesktopsOwnHelperComesFirst) {
    StubHelper zenity("zenity", "/from/zenity\n", 0);
    StubHelper kdialog("kdialog", "/from/kdialog\n", 0);
    Request request;
    request.kind = Kind::SaveFile;
    Environment env = noBus(zenity.dir() + ":" + kdialog.dir());
    // With no desktop named and both helpers found, zenity is asked first. The desktop value is a
    // colon-separated list, so "ubuntu:GNOME" still prefers zenity.
    EXPECT_EQ(choose(request, env).backend, Backend::Zenity);
    env.desktop = "KDE";
    EXPECT_EQ(choose(request, env).backend, Backend::Kdialog);
    env.desktop = "ubuntu:GNOME";
    EXPECT_EQ(choose(request, env).backend, Backend::Zenity);
    env.searchPath = kdialog.dir();
    // With only kdialog on the search path, it answers even under GNOME.
    EXPECT_EQ(choose(request, env).paths, std::vector<std::string>{"/from/kdialog"});
}

TEST(PlatformChooser, ClosingStopsAHelperThatIsStillShowing) {
    StubHelper stub("zenity");
    // The stub now signals through the FIFO and then sleeps, so close() finds it still running.
    stub.hangAfterStart();
    Chooser chooser(noBus(stub.dir()));
    Outcome outcome;
    Request request;
    ASSERT_TRUE(chooser.open(request, outcome.callback()));
    stub.waitUntilStarted();
    EXPECT_TRUE(chooser.isOpen());
    // While a dialog is showing, a second open is refused and its callback must never run.
    EXPECT_FALSE(chooser.open(request, [](const Result&) { ADD_FAILURE() << "a second dialog ran"; }));
    chooser.close();
    // Stopping a helper that is still showing counts as Cancelled, not Failed.
    Result got = outcome.wait();
    EXPECT_EQ(got.status, Status::Cancelled);
    EXPECT_EQ(got.backend, Backend::Zenity);
}

TEST(PlatformChooser, NothingToShowAChooserSaysSo) {
    std::string empty = makeTempDir();
    // One search entry is an empty folder and the other does not exist. The error names zenity,
    // one of the helpers that were looked for.
    Result result = choose(saveRequest(), noBus(empty + ":/nonexistent"));
    EXPECT_EQ(result.status, Status::Unavailable);
    EXPECT_EQ(result.backend, Backend::None);
    EXPECT_TRUE(result.paths.empty());
    EXPECT_NE(result.error.find("zenity"), std::string::npos);
    ::rmdir(empty.c_str());
}

// --- the desktop portal ---

class PlatformChooserPortal : public ::testing::Test {
protected:
    // One daemon serves the whole suite. Each TestPortal takes the portal's name and releases it
    // when it stops.
    static void SetUpTestSuite() { bus_ = new PrivateBus(); }
    static void TearDownTestSuite() {
        delete bus_;
        bus_ = nullptr;
    }
    void SetUp() override { ASSERT_FALSE(bus_->address().empty()) << "dbus-daemon did not start"; }
    // Like noBus, but with this suite's bus address.
    Environment env(const std::string& searchPath = "") {
        Environment e = noBus(searchPath);
        e.busAddress = bus_->address();
        return e;
    }
    static PrivateBus* bus_;
};
PrivateBus* PlatformChooserPortal::bus_ = nullptr;

TEST_F(PlatformChooserPortal, RequestsCarryTheirOptionsAndAnswersComeBackAsPaths) {
    struct Case {
        const char* what;
        Request request;
        std::string method;
        std::map<std::string, std::string> options;  // besides handle_token
    };
    Request open;
    open.kind = Kind::OpenFiles;
    open.title = "Open Files";
    open.filters = {{"Media", {"*.mkv", "*.mp4"}}};
    Request folder;
    folder.kind = Kind::OpenFolder;
    folder.title = "Open Folder";
    folder.parentXid = 0x400001;
    folder.folder = "/srv/media";
    const std::string mediaFilter = "('Media', [(0, '*.mkv'), (0, '*.mp4')])";
    // A name made from a file's name need not be UTF-8; the bus only carries UTF-8.
    Request foreign;
    foreign.kind = Kind::SaveFile;
    foreign.title = "Save \xe9";
    foreign.suggestedName = "caf\xe9 \xff.txt";
    foreign.folder = "/srv/\xe9t\xe9";
    foreign.filters = {{"Text \xff", {"*.t\xfft"}}};
    // Every request is modal, OpenFiles adds multiple, and folders add directory. The folder is
    // sent as a bytestring, so non-UTF-8 bytes stay as octal escapes. Text fields are sent as
    // strings, with each non-UTF-8 byte replaced by U+FFFD.
    Case cases[] = {
        {"open", open, "OpenFile",
         {{"modal", "true"},
          {"multiple", "true"},
          {"filters", "[" + mediaFilter + "]"},
          {"current_filter", mediaFilter}}},
        {"folder", folder, "OpenFile", {{"modal", "true"}, {"directory", "true"}, {"current_folder", "b'/srv/media'"}}},
        {"save", saveRequest(), "SaveFile",
         {{"modal", "true"},
          {"current_name", "'my report.html'"},
          {"filters", "[('Text', [(0, '*.txt')]), ('Web page', [(0, '*.html'), (0, '*.htm')])]"},
          {"current_filter", "('Text', [(0, '*.txt')])"}}},
        {"names that are not UTF-8", foreign, "SaveFile",
         {{"modal", "true"},
          {"current_name", "'caf\uFFFD \uFFFD.txt'"},
          {"current_folder", "b'/srv/\\351t\\351'"},
          {"filters", "[('Text \uFFFD', [(0, '*.t\uFFFDt')])]"},
          {"current_filter", "('Text \uFFFD', [(0, '*.t\uFFFDt')])"}}},
    };
    for (const Case& c : cases) {
        // A fresh portal per case means calls() holds exactly that case's call. The answers check
        // percent decoding of a space, a non-UTF-8 byte and a line break.
        TestPortal portal(bus_->address(), TestPortal::Answer::Uris,
                          {"file:///m/a%20b.mkv", "file:///m/%FF.mp4", "file:///m/new%0Aline"});
        ASSERT_TRUE(portal.owned());
        Result result = choose(c.request, env());
        EXPECT_EQ(result.backend, Backend::Portal) << c.what;
        EXPECT_EQ(result.status, Status::Chosen) << c.what << ": " << result.error;
        EXPECT_EQ(result.paths, (std::vector<std::string>{"/m/a b.mkv", "/m/\xff.mp4", "/m/new\nline"})) << c.what;
        std::vector<TestPortal::Call> calls = portal.calls();
        ASSERT_EQ(calls.size(), 1u) << c.what;
        const TestPortal::Call& call = calls[0];
        EXPECT_EQ(call.method, c.method) << c.what;
        EXPECT_TRUE(g_utf8_validate(call.title.c_str(), -1, nullptr)) << c.what;
        // The title is compared only when the original was valid UTF-8. Otherwise only its
        // validity is checked.
        if (g_utf8_validate(c.request.title.c_str(), -1, nullptr)) {
            EXPECT_EQ(call.title, c.request.title) << c.what;
        }
        EXPECT_EQ(call.parentWindow, detail::parentWindowText(c.request.parentXid)) << c.what;
        std::map<std::string, std::string> options = call.options;
        ASSERT_EQ(options.count("handle_token"), 1u) << c.what;
        // The token is printed with quotes, as in 'abc'. At least three characters guarantees a
        // non-empty token once the quotes are stripped.
        std::string token = options["handle_token"];
        ASSERT_GE(token.size(), 3u);
        EXPECT_EQ(call.handle, detail::requestPath(call.sender, token.substr(1, token.size() - 2))) << c.what;
        options.erase("handle_token");
        EXPECT_EQ(options, c.options) << c.what;
    }
    EXPECT_EQ(detail::parentWindowText(saveRequest().parentXid), "x11:1a00003");
}

TEST_F(PlatformChooserPortal, TheUserClosingOrThePortalFailingIsTold) {
    struct Case {
        const char* what;
        TestPortal::Answer answer;
        std::vector<std::string> uris;
        Status expected;
    } cases[] = {
        {"cancel", TestPortal::Answer::Cancel, {}, Status::Cancelled},
        {"failure", TestPortal::Answer::Fail, {}, Status::Failed},
        {"no local file", TestPortal::Answer::Uris, {"sftp://host/a.mkv"}, Status::Failed},
        {"nothing chosen", TestPortal::Answer::Uris, {}, Status::Failed},
    };
    // A helper on PATH shows that an answer of the portal is final: nothing falls back.
    StubHelper zenity("zenity", "/from/zenity\n", 0);
    // A helper is on the search path, yet each portal answer stays final and no paths are
    // returned.
    for (const Case& c : cases) {
        TestPortal portal(bus_->address(), c.answer, c.uris);
        Result result = choose(saveRequest(), env(zenity.dir()));
        EXPECT_EQ(result.backend, Backend::Portal) << c.what;
        EXPECT_EQ(result.status, c.expected) << c.what;
        EXPECT_TRUE(result.paths.empty()) << c.what;
    }
}

TEST_F(PlatformChooserPortal, WithoutAPortalTheHelpersAreAsked) {
    StubHelper zenity("zenity", "/from/zenity\n", 0);
    // Nobody owns the portal's name on this bus.
    Result result = choose(saveRequest(), env(zenity.dir()));
    EXPECT_EQ(result.backend, Backend::Zenity);
    EXPECT_EQ(result.paths, std::vector<std::string>{"/from/zenity"});
    // With neither a portal nor a helper, the result is Unavailable.
    result = choose(saveRequest(), env(""));
    EXPECT_EQ(result.status, Status::Unavailable);

    // A portal before version 3 cannot choose folders: the helper does.
    TestPortal old(bus_->address(), TestPortal::Answer::Uris, {"file:///wrong"}, 2);
    Request folder;
    folder.kind = Kind::OpenFolder;
    result = choose(folder, env(zenity.dir()));
    EXPECT_EQ(result.backend, Backend::Zenity);
    // The version-2 portal received no call for the folder request.
    EXPECT_TRUE(old.calls().empty());
    // It still opens files.
    Request open;
    result = choose(open, env(zenity.dir()));
    EXPECT_EQ(result.backend, Backend::Portal);
    EXPECT_EQ(result.paths, std::vector<std::string>{"/wrong"});

    // A bus that cannot be reached is no portal either.
    Environment unreachable = env(zenity.dir());
    // The path's folder does not exist, so connecting fails and the helper is asked instead.
    unreachable.busAddress = "unix:path=/nonexistent/bus";
    EXPECT_EQ(choose(saveRequest(), unreachable).backend, Backend::Zenity);
}

TEST_F(PlatformChooserPortal, ClosingAsksThePortalToCloseItsDialog) {
    // Hold means the portal never answers, so only close() can end the request.
    TestPortal portal(bus_->address(), TestPortal::Answer::Hold);
    Chooser chooser(env());
    Outcome outcome;
    ASSERT_TRUE(chooser.open(saveRequest(), outcome.callback()));
    portal.waitForCall();
    chooser.close();
    Result got = outcome.wait();
    EXPECT_EQ(got.status, Status::Cancelled);
    EXPECT_EQ(got.backend, Backend::Portal);
    // Close reaches the portal asynchronously after done has reported, so the test waits for it.
    // Only the request's own handle is closed.
    portal.waitForClose();
    EXPECT_EQ(portal.closed(), std::vector<std::string>{portal.calls()[0].handle});
}

TEST_F(PlatformChooserPortal, APortalThatLeavesTheBusEndsTheWait) {
    TestPortal portal(bus_->address(), TestPortal::Answer::Hold);
    Chooser chooser(env());
    Outcome outcome;
    ASSERT_TRUE(chooser.open(saveRequest(), outcome.callback()));
    portal.waitForCall();
    // Stopping closes the portal's connection, which removes its name from the bus while the
    // request is still waiting.
    portal.stop();
    Result got = outcome.wait();
    EXPECT_EQ(got.status, Status::Failed);
    EXPECT_EQ(got.backend, Backend::Portal);
    EXPECT_FALSE(got.error.empty());
}
