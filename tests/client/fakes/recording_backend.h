// A backend for the vendor dispatch that tests link in place of the zt_ and
// onvif_ backends. It records every call (function, arguments, calling
// thread), returns scripted results, keeps the callbacks a login or a session
// start handed over, and fires them from threads of its own on command - also
// from inside a start or a stop, through hooks.
//
// Like a real SDK, a logout, destroy or stop waits for a callback of its
// device or session that is being fired, and afterwards fires nothing for it.
//
// Without a script a function answers 0, and a function that answers a
// handle answers a new fake object (device or session), which stays valid
// until reset().
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace recording_backend {

struct Call {
    std::string fn;
    std::vector<std::string> args; // formatted: texts as they are, pointers in hex, "null"
    std::vector<uintptr_t> raw;    // the values themselves (pointers, integers)
    std::thread::id thread;
    std::chrono::steady_clock::time_point time; // when the call was made
};

// Forgets every call, script, hook and object. Not while callbacks fire.
void reset();

std::vector<Call> calls();
std::vector<Call> calls(const std::string& fn);
size_t count(const std::string& fn);
// The last call, or one with an empty name.
Call last();

// From now on every call of fn answers value (for handles the pointer value,
// 0 for null).
void script(const std::string& fn, int64_t value);
// Runs on the caller's thread inside fn, after the call is recorded and its
// callbacks are kept, before the function returns. result is the handle about
// to be returned (null for integer functions).
using Hook = std::function<void(const Call& call, void* result)>;
void onCall(const std::string& fn, Hook hook);

bool isFake(void* handle);
// The device a session start named (null for sessions without device).
void* deviceOf(void* session);

// Each fires one callback from a new backend thread and returns once it has
// run; false when there is nothing to fire (no callback, logged out, stopped).
bool fireConnection(void* device, const std::string& text);
bool fireJsonReport(void* device, const std::string& kind, const std::string& json);
bool fireBinaryReport(void* device, int kind, const std::string& bytes);
// Status text of a session (also upgrade progress and P2P tunnel reports).
bool fireSession(void* session, const char* text);
bool fireFaceAlarm(void* session, const std::string& data, const std::string& head);
bool fireFaceData(void* session, const std::string& data);
// Result of the n-th search start (counted from 0 since reset); text may be
// null (the end of the maker's search). Searches have no stop of their own.
bool fireSearch(size_t n, const char* text);
// The n-th asynchronous JSON query start (counted from 0 since reset): its
// request, and its callback fired with text.
std::string asyncQueryJson(size_t n);
bool fireAsyncQuery(size_t n, const std::string& text);
// Result of the n-th remote test.
bool fireRemoteTest(size_t n, int result, const std::string& text);

// Fires the connection and report callbacks of every logged-in device and the
// status of every running session, over and over from its own threads, until
// it is destroyed.
class Storm
{
public:
    explicit Storm(int threads = 2);
    ~Storm();
    Storm(const Storm&) = delete;
    Storm& operator=(const Storm&) = delete;
    // Callbacks fired so far.
    uint64_t fired() const;

private:
    struct State;
    State* m_state;
};

} // namespace recording_backend
