// An apache2 of our own on a free loopback port, configured in a temporary
// folder: a CGI that echoes JSON behind no auth, Basic and Digest, and the
// same behind mod_ssl with a self-signed certificate. Not a system service.
#pragma once

#include "http_test_util.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace zt_http_test {

// Builds a private apache2 setup in a fresh folder under /tmp, runs it as a child process and
// takes both away again. The constructor works in a fixed order: folder and ports, then the CGI
// script, password files and certificate, then the configuration that names them, and last the
// fork and a wait for both ports. The result of that wait is kept in a flag that tests read before
// they send anything. Requests are judged afterwards from the access log in the same folder. The
// destructor stops the child before it removes the folder.
class apache_server {
public:
    static bool available() { return !run("command -v apache2 && ls /usr/lib/apache2/modules/mod_auth_digest.so").empty(); }

    // keepalive_timeout: seconds an idle kept connection stays open.
    explicit apache_server(int keepalive_timeout = 5)
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zt_apache_XXXXXX";
        // The folder comes with mode 0700; the chmod below opens it to workers that run as another
        // user.
        dir_ = ::mkdtemp(tmpl);
        ::chmod(dir_.c_str(), 0755);
        port_ = free_port();
        ssl_port_ = free_port();
        ::mkdir((dir_ + "/cgi-bin").c_str(), 0755);
        // The script reads exactly CONTENT_LENGTH bytes and puts them into the reply unquoted, so
        // a JSON body nests as JSON. An empty body becomes null, which keeps the reply valid.
        write(dir_ + "/cgi-bin/echo.cgi",
              "#!/bin/sh\n"
              "len=${CONTENT_LENGTH:-0}\n"
              "body=$(head -c \"$len\")\n"
              "[ -n \"$body\" ] || body=null\n"
              "printf 'Content-Type: application/json\\r\\n\\r\\n'\n"
              "printf '{\"method\":\"%s\",\"uri\":\"%s\",\"echo\":%s}' \"$REQUEST_METHOD\" \"$REQUEST_URI\" \"$body\"\n");
        ::chmod((dir_ + "/cgi-bin/echo.cgi").c_str(), 0755);
        run("htpasswd -bc " + dir_ + "/basic.pw admin 'pa:ss w0rd' 2>/dev/null");
        // HA1 is MD5 of user:realm:password, so the realm here must stay equal to AuthName in the
        // configuration. printf adds no newline, which would change the hash.
        std::string ha1 = run("printf '%s' 'admin:zt cam:pa:ss w0rd' | md5sum | cut -c1-32");
        write(dir_ + "/digest.pw", "admin:zt cam:" + ha1.substr(0, 32) + "\n");
        // -nodes leaves the key unencrypted; apache then starts without asking for a passphrase.
        run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout " + dir_ +
            "/key.pem -out " + dir_ + "/cert.pem 2>/dev/null");
        ::chmod((dir_ + "/key.pem").c_str(), 0644);

        const std::string m = "/usr/lib/apache2/modules/";
        std::ostringstream c;
        c << "ServerRoot " << dir_ << "\nServerName 127.0.0.1\n"
          << "Listen 127.0.0.1:" << port_ << "\nListen 127.0.0.1:" << ssl_port_ << "\n"
          << "PidFile " << dir_ << "/httpd.pid\nDefaultRuntimeDir " << dir_ << "\nMutex file:" << dir_ << " default\n"
          << "ErrorLog " << dir_ << "/error.log\nLogLevel warn\n";
        for (const char* mod : {"mpm_prefork", "authz_core", "authn_core", "authn_file", "auth_basic", "auth_digest",
                                "authz_user", "cgi", "alias", "socache_shmcb", "ssl"})
            c << "LoadModule " << mod << "_module " << m << "mod_" << mod << ".so\n";
        // Only root can switch the workers to another account, so other users get no such
        // directives.
        if (::getuid() == 0)
            c << "User nobody\nGroup nogroup\n";
        // With no limit on requests per connection, only the idle time-out makes apache end a kept
        // one. The log line ends in the client's port, by which tests tell connections apart.
        c << "StartServers 2\nMinSpareServers 2\nMaxSpareServers 4\n"
          << "KeepAlive On\nMaxKeepAliveRequests 0\nKeepAliveTimeout " << keepalive_timeout << "\n"
          << "LogFormat \"%r %>s %{remote}p\" zt\nCustomLog " << access_log() << " zt\n"
          << "ScriptAlias /open/ " << dir_ << "/cgi-bin/\n"
          << "ScriptAlias /basic/ " << dir_ << "/cgi-bin/\n"
          << "ScriptAlias /digest/ " << dir_ << "/cgi-bin/\n"
          << "<Directory " << dir_ << "/cgi-bin>\n  Require all granted\n</Directory>\n"
          << "<Location /basic/>\n  AuthType Basic\n  AuthName \"zt cam\"\n  AuthBasicProvider file\n  AuthUserFile "
          << dir_ << "/basic.pw\n  Require valid-user\n</Location>\n"
          << "<Location /digest/>\n  AuthType Digest\n  AuthName \"zt cam\"\n  AuthDigestDomain /digest/\n"
          << "  AuthDigestProvider file\n  AuthUserFile " << dir_ << "/digest.pw\n  Require valid-user\n</Location>\n"
          << "SSLSessionCache shmcb:" << dir_ << "/ssl_cache(512000)\n"
          << "<VirtualHost 127.0.0.1:" << ssl_port_ << ">\n  SSLEngine on\n  SSLProtocol -all +TLSv1.2 +TLSv1.3\n"
          << "  SSLCertificateFile " << dir_ << "/cert.pem\n  SSLCertificateKeyFile " << dir_ << "/key.pem\n</VirtualHost>\n";
        write(dir_ + "/httpd.conf", c.str());

        pid_ = ::fork();
        if (pid_ == 0) {
            // apache signals its whole process group when it stops.
            ::setsid();
            ::execlp("apache2", "apache2", "-f", (dir_ + "/httpd.conf").c_str(), "-DFOREGROUND", nullptr);
            ::_exit(127);
        }
        ok_ = wait_port(port_) && wait_port(ssl_port_);
    }

    ~apache_server()
    {
        // pid_ stays -1 when fork fails, and kill(-1) would signal every process this user may
        // reach.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        run("rm -rf " + dir_);
    }

    bool ok() const { return ok_; }
    int port() const { return port_; }
    int ssl_port() const { return ssl_port_; }
    std::string access_log() const { return dir_ + "/access.log"; }
    std::string error_log() const { return read(dir_ + "/error.log"); }

    // Access log lines that contain needle, e.g. "POST /digest/echo.cgi".
    // apache logs a request after its reply went out, so the caller may be
    // faster than the log: wait up to 5 s for at least `expect` lines.
    std::vector<std::string> log_lines(const std::string& needle, size_t expect = 0) const
    {
        // 100 rounds of 50 ms make the 5 s. With expect 0 the first read is enough, so a check for
        // absence returns at once; after a time-out the caller gets what was found.
        std::vector<std::string> out;
        for (int i = 0; i < 100; ++i) {
            // Each round reads the log from its start, so older finds would count twice.
            out.clear();
            std::istringstream in(read(access_log()));
            std::string line;
            while (std::getline(in, line))
                if (line.find(needle) != std::string::npos)
                    out.push_back(line);
            if (out.size() >= expect)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return out;
    }

    static std::string read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // later command reads it.
    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    static bool wait_port(int port)
    {
        // Each try takes a new socket, as one whose connect failed cannot be relied on again. 200
        // tries of 50 ms give about 10 s.
        for (int i = 0; i < 200; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<uint16_t>(port));
            bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(fd);
            if (up)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::string dir_;
    int port_ = 0, ssl_port_ = 0;
    pid_t pid_ = -1;
    bool ok_ = false;
};

} // namespace zt_http_test
