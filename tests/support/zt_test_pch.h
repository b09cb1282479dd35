// The precompiled header of the test programs outside the client (which
// reuse the client library's): GoogleTest, GoogleMock, jsoncpp and the
// standard library parts most tests use.
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
