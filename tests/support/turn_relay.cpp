/*
 * Starts a relay server (kTurnServer) as a child process on loopback, with a free listening port
 * and a shared auth secret, and logs to a private folder. Carries checks relaying by running
 * kTurnClient against it to completion, and CarriesOnceUp retries that check while the server
 * comes up. Destruction sends SIGTERM and waits for the child.
 */
#include "support/turn_relay.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/child_process.h"
#include "support/harness.h"

namespace vv::test {

namespace {

std::string FreePort() {
    return std::to_string(FreeUdpPort());
}

// Runs a program to its end with its output in `log`; its exit status.
int Run(std::vector<std::string> argv, const std::string& log) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ChildSetup setup;
    setup.stdoutFd = setup.stderrFd = out;
    const pid_t pid = StartChild(std::move(argv), setup);
    close(out);
    return WaitChild(pid);
}

} // namespace

// The listening port is picked here and kept as a string for the command line.
TurnRelay::TurnRelay(std::string secret) : port_(FreePort()) {
    const int out =
        open((dir_.Path() + "/relay.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ChildSetup setup;
    setup.stdoutFd = setup.stderrFd = out;
    // A second free port starts the relay range, which spans up to 41 ports and stops at 65535;
    // for example, 50000 gives 50000 to 50040.
    const int relayPorts = std::stoi(FreePort());
    // Only loopback addresses are used, TLS, DTLS and the command interface are off, and the log
    // goes to standard output, which is relay.log.
    pid_ = StartChild({kTurnServer, "-n", "--listening-ip=127.0.0.1", "--relay-ip=127.0.0.1",
                       "--listening-port=" + port_, "--min-port=" + std::to_string(relayPorts),
                       "--max-port=" + std::to_string(std::min(relayPorts + 40, 65535)), "--use-auth-secret",
                       "--static-auth-secret=" + secret, "--realm=vodovorot.test", "--no-tls", "--no-dtls",
                       "--no-cli", "--allow-loopback-peers", "--log-file=stdout", "--simple-log",
                       "--pidfile=" + dir_.Path() + "/relay.pid", "--userdb=" + dir_.Path() + "/relay.db"},
                      setup);
    close(out);
}

TurnRelay::~TurnRelay() {
    kill(pid_, SIGTERM);
    WaitChild(pid_);
}

bool TurnRelay::Carries(const std::string& username, const std::string& password) const {
    // Success means the client exits with status 0 using the given credentials. Each call
    // overwrites client.log.
    return Run({kTurnClient, "-u", username, "-w", password, "-p", port_, "-e", "127.0.0.1", "-n", "5", "-m",
                "1", "-l", "100", "-y", "127.0.0.1"},
               dir_.Path() + "/client.log") == 0;
}

bool TurnRelay::CarriesOnceUp(const std::string& username, const std::string& password) const {
    // Retries every 200 ms for up to 30 seconds, because the constructor returns without waiting
    // for the server to listen.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(200)))
        if (Carries(username, password)) return true;
    return false;
}

std::string TurnRelay::Log() const {
    return ReadWholeFile(dir_.Path() + "/relay.log");
}

} // namespace vv::test
