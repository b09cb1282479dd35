// zt_devsim --fleet N --commands, the program itself: its list file ends in
// "ready", every command line gets one "ok" or "error" line, and logins of
// the network SDK to its identities are refused, dropped, kept out and let
// in again as the commands say. End of input ends the program. Beside it,
// the plain program: its recorders answer nothing before they are set up.
#include "ZTNet.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class Env : public ::testing::Environment {
public:
    void SetUp() override { ZTNetInit(); }
    void TearDown() override { ZTNetRelease(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Env);

// The program on two pipes.
class Program {
public:
    explicit Program(const std::vector<std::string>& args)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[1]);
            close(out[0]);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    ~Program()
    {
        closeInput();
        if (pid_ > 0 && !exited_) {
            // Asked to stop first, so the simulator removes its folders.
            kill(pid_, SIGTERM);
            const auto end = Clock::now() + 10s;
            while (waitpid(pid_, nullptr, WNOHANG) == 0) {
                if (Clock::now() > end) {
                    kill(pid_, SIGKILL);
                    waitpid(pid_, nullptr, 0);
                    break;
                }
                std::this_thread::sleep_for(20ms);
            }
        }
        if (out_ >= 0)
            close(out_);
    }
    bool started() const { return pid_ > 0; }

    // The next line of its output; empty after the deadline or at its end.
    std::string line(std::chrono::milliseconds deadline = 30s)
    {
        const auto end = Clock::now() + deadline;
        for (;;) {
            const size_t nl = buffered_.find('\n');
            if (nl != std::string::npos) {
                std::string l = buffered_.substr(0, nl);
                buffered_.erase(0, nl + 1);
                return l;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                return std::string();
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, int(left)) <= 0)
                continue;
            char b[1024];
            const ssize_t n = read(out_, b, sizeof b);
            if (n <= 0)
                return std::string();
            buffered_.append(b, size_t(n));
        }
    }
    // One command and its answer line.
    std::string command(const std::string& text)
    {
        const std::string l = text + "\n";
        if (write(in_, l.data(), l.size()) != ssize_t(l.size()))
            return std::string();
        return line();
    }
    void closeInput()
    {
        if (in_ >= 0)
            close(in_);
        in_ = -1;
    }
    // The exit status once it ended by itself, -1 after the deadline.
    int exitStatus(std::chrono::milliseconds deadline)
    {
        const auto end = Clock::now() + deadline;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    bool exited_ = false;
    std::string buffered_;
};

struct Identity {
    std::string profile;
    uint16_t port = 0;
    std::string user, password;
};

// The list file once it ends in "ready".
std::vector<Identity> readList(const std::string& path, std::chrono::milliseconds deadline)
{
    const auto end = Clock::now() + deadline;
    while (Clock::now() < end) {
        std::ifstream in(path);
        std::vector<Identity> ids;
        std::string l;
        bool ready = false;
        while (std::getline(in, l)) {
            if (l == "ready") {
                ready = true;
                break;
            }
            std::istringstream f(l);
            std::string index, port;
            Identity id;
            std::getline(f, index, '\t');
            std::getline(f, id.profile, '\t');
            std::getline(f, port, '\t');
            std::getline(f, id.user, '\t');
            std::getline(f, id.password, '\t');
            id.port = uint16_t(std::atoi(port.c_str()));
            ids.push_back(id);
        }
        if (ready)
            return ids;
        std::this_thread::sleep_for(50ms);
    }
    return {};
}

// One login of the network SDK and the statuses it reports.
class Login {
public:
    explicit Login(const Identity& id) : user_(id.user), password_(id.password)
    {
        ZTNetConnectionParam p{};
        p.address = "127.0.0.1";
        p.port = id.port;
        p.user = user_.c_str();
        p.password = password_.c_str();
        p.user_data = this;
        p.status_callback = &Login::on;
        conn_ = ZTNetConnectionStartV1(&p);
    }
    ~Login() { ZTNetConnectionStop(&conn_); }
    void* handle() const { return conn_; }
    // Waits until the status has come (counting from the n-th status on).
    bool waitFor(uint32_t status, std::chrono::milliseconds deadline, size_t from = 0)
    {
        std::unique_lock<std::mutex> lk(m_);
        return cv_.wait_for(lk, deadline, [&] {
            for (size_t i = from; i < seen_.size(); ++i)
                if (seen_[i] == status)
                    return true;
            return false;
        });
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lk(m_);
        return seen_.size();
    }

private:
    static void on(uint32_t status, void*, void* user)
    {
        auto* self = static_cast<Login*>(user);
        {
            std::lock_guard<std::mutex> lk(self->m_);
            self->seen_.push_back(status);
        }
        self->cv_.notify_all();
    }
    std::string user_, password_;
    void* conn_ = nullptr;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<uint32_t> seen_;
};

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

} // namespace

TEST(DevsimFleetProgram, CommandsSteerTheLoginsOfItsIdentities)
{
    const char* appDir = std::getenv("ZT_APP_DIR");
    ASSERT_NE(appDir, nullptr);
    char dir[] = "/tmp/zt_fleet_program_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string list = std::string(dir) + "/fleet.list";
    Program program({std::string(appDir) + "/zt_devsim", "--fleet", "3", "--profiles", "nvr,ipc", "--user-prefix",
                     "op", "--password-prefix", "Pw-", "--list", list, "--commands"});
    ASSERT_TRUE(program.started());
    const std::vector<Identity> ids = readList(list, 60s);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0].profile, "nvr");
    EXPECT_EQ(ids[1].profile, "ipc");
    EXPECT_EQ(ids[2].profile, "nvr");
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(ids[i].user, "op" + std::to_string(i + 1)); // accounts count from 1
        EXPECT_EQ(ids[i].password, "Pw-" + std::to_string(i + 1));
        EXPECT_NE(ids[i].port, 0);
    }
    EXPECT_TRUE(startsWith(program.line(), "zt_devsim: fleet of 3 identities"));

    // Bad commands are answered, and change nothing.
    struct Bad {
        const char* text;
        const char* answer;
    } bad[] = {
        {"refuse 3 12", "error bad identity 3"},
        {"refuse 0 99", "error bad command: refuse 0 99"},
        {"channels 0 0", "error bad command: channels 0 0"},
        {"report 0 287 abc", "error bad payload"},
        {"stall 0 nopath", "error bad command: stall 0 nopath"},
        {"sing 0", "error bad command: sing 0"},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(program.command(b.text), b.answer) << b.text;

    // Identity 0 lets its account in.
    {
        Login l(ids[0]);
        EXPECT_TRUE(l.waitFor(ZTNetMsgLoginSuccess, 30s));
    }
    // Identity 1 refuses with a wrong password until told otherwise.
    EXPECT_EQ(program.command("refuse 1 12"), "ok refuse 1");
    {
        Login l(ids[1]);
        EXPECT_TRUE(l.waitFor(ZTNetMsgLoginPasswordError, 30s));
        EXPECT_FALSE(l.waitFor(ZTNetMsgLoginSuccess, 0ms));
    }
    EXPECT_EQ(program.command("refuse 1 0"), "ok refuse 1");
    {
        Login l(ids[1]);
        EXPECT_TRUE(l.waitFor(ZTNetMsgLoginSuccess, 30s));
    }
    // Identity 2 drops its connection and keeps new ones out until accepted.
    {
        Login l(ids[2]);
        ASSERT_TRUE(l.waitFor(ZTNetMsgLoginSuccess, 30s));
        const size_t before = l.count();
        EXPECT_EQ(program.command("drop 2 refuse"), "ok drop 2");
        EXPECT_TRUE(l.waitFor(ZTNetMsgConnectClosed, 30s, before));
    }
    {
        Login l(ids[2]);
        EXPECT_FALSE(l.waitFor(ZTNetMsgLoginSuccess, 1500ms));
    }
    EXPECT_EQ(program.command("accept 2"), "ok accept 2");
    {
        Login l(ids[2]);
        EXPECT_TRUE(l.waitFor(ZTNetMsgLoginSuccess, 30s));
    }
    // A report pushed to identity 0's one open connection.
    {
        Login l(ids[0]);
        ASSERT_TRUE(l.waitFor(ZTNetMsgLoginSuccess, 30s));
        EXPECT_TRUE(startsWith(program.command("report 0 287 7b7d"), "ok "));
    }

    // The end of the commands ends the fleet.
    program.closeInput();
    EXPECT_EQ(program.exitStatus(30s), 0);
    std::remove(list.c_str());
    rmdir(dir);
}

// --poe-device: that recorder's login block names its two PoE ports
// ("MaxPOENum", byte 233); the others have none.
TEST(DevsimFleetProgram, ThePoeDeviceReportsItsPorts)
{
    const char* appDir = std::getenv("ZT_APP_DIR");
    ASSERT_NE(appDir, nullptr);
    char dir[] = "/tmp/zt_poe_program_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    Program program({std::string(appDir) + "/zt_devsim", "--count", "3", "--port", "0", "--poe-device", "3",
                     "--param-records", dir});
    ASSERT_TRUE(program.started());
    std::vector<uint16_t> ports;
    while (ports.size() < 3) {
        const std::string l = program.line(60s);
        ASSERT_FALSE(l.empty()) << "no listening line";
        const size_t at = l.find("listening on 127.0.0.1:");
        if (at != std::string::npos)
            ports.push_back(uint16_t(std::atoi(l.c_str() + at + 23)));
    }
    for (size_t i = 0; i < ports.size(); ++i) {
        Identity id;
        id.port = ports[i];
        id.user = "admin";
        id.password = "123456";
        Login l(id);
        ASSERT_TRUE(l.waitFor(ZTNetMsgLoginSuccess, 30s)) << i;
        std::vector<uint8_t> block(1232, 0xEE);
        ASSERT_GT(ZTNetGetDevInfo(l.handle(), block.data(), int32_t(block.size())), 0) << i;
        EXPECT_EQ(block[233], i == 2 ? 2 : 0) << "device " << i + 1;
    }
    ASSERT_EQ(std::system(("rm -rf '" + std::string(dir) + "'").c_str()), 0);
}

namespace {

// A free port of loopback, closed again for the program to take.
uint16_t freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    close(fd);
    return port;
}

// One login over the HTTP API (curl, digest) and one request to path: the
// request's HTTP status, or empty when the device took no connection.
std::string httpStatusOf(uint16_t port, const std::string& path)
{
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const std::string script =
        "h=$(curl -s -m 3 --digest -u admin:123456 -X POST -D - -o /dev/null -H 'Content-Type: application/json' "
        "-d '{\"version\":\"1.0\",\"data\":{}}' " + base + "/API/Web/Login | tr -d '\\r') || exit 0; "
        "c=$(printf '%s\\n' \"$h\" | sed -n 's/^[Ss]et-[Cc]ookie: \\([^;]*\\).*/\\1/p' | head -n 1); "
        "t=$(printf '%s\\n' \"$h\" | sed -n 's/^[Xx]-[Cc]srftoken: //p' | head -n 1); "
        "[ -n \"$c\" ] || exit 0; "
        "curl -s -m 10 -o /dev/null -w '%{http_code}' -X POST -H 'Content-Type: application/json' "
        "-H \"Cookie: $c\" -H \"X-csrftoken: $t\" -d '{\"version\":\"1.0\",\"data\":{\"MsgId\":\"\"}}' " + base + path;
    std::string out;
    FILE* p = popen(script.c_str(), "r");
    if (!p)
        return out;
    char b[64];
    size_t n;
    while ((n = fread(b, 1, sizeof b, p)) > 0)
        out.append(b, n);
    pclose(p);
    return out == "000" ? std::string() : out;
}

} // namespace

// The first request a face recorder answers, while it still seeds thousands
// of snapshots at start, already meets the answer form its command line gave:
// its port refuses connections until its "listening on" line.
TEST(DevsimProgram, ARecorderAnswersOnlyOnceItsAnswerFormsAreSet)
{
    const char* appDir = std::getenv("ZT_APP_DIR");
    ASSERT_NE(appDir, nullptr);
    const std::string path = "/API/AI/FDGroup/Get";
    struct Row {
        const char* form;
        const char* status; // of the first answer
    } rows[] = {{"http-500", "500"}};
    for (const Row& row : rows) {
        const uint16_t port = freePort();
        ASSERT_NE(port, 0);
        // A picture cache of its own: every snapshot's picture is made at
        // start, seconds of set-up.
        char cache[] = "/tmp/zt_setup_window_XXXXXX";
        ASSERT_NE(mkdtemp(cache), nullptr);
        setenv("ZT_TEST_CACHE_DIR", cache, 1);
        Program program({std::string(appDir) + "/zt_devsim", "--count", "1", "--port", std::to_string(port),
                         "--face-api", "1", "--snapped-faces", "1:10",
                         "--answer-form", "path=" + path + ",form=" + row.form});
        unsetenv("ZT_TEST_CACHE_DIR");
        ASSERT_TRUE(program.started());
        std::string first;
        int tries = 0;
        for (const auto end = Clock::now() + 60s; first.empty() && Clock::now() < end; ++tries) {
            first = httpStatusOf(port, path);
            if (first.empty())
                std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(first, row.status) << row.form << " after " << tries << " tries";
        // The ready line has come by the time anything was answered.
        bool listening = false;
        for (std::string l = program.line(60s); !l.empty() && !listening; l = program.line(5s))
            listening = l.find("listening on 127.0.0.1:" + std::to_string(port)) != std::string::npos;
        EXPECT_TRUE(listening) << row.form;
        EXPECT_EQ(httpStatusOf(port, path), row.status) << row.form << ", once ready";
        EXPECT_EQ(std::system(("rm -rf '" + std::string(cache) + "'").c_str()), 0);
    }
}
