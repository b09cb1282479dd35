/*
 * The form a face device gives its answer to one path or message type, on
 * request (the tests' FaceApi::set_answer_form, the command line's
 * --answer-form through parse_answer_form).
 *
 * - success: the device's own answer (as without a form).
 * - failed, result-scalar, result-array, result-missing, http-500: a
 *   refusal in each form the device speaks: "result" "failed" with a
 *   "reason"; "result" "success" with a scalar "Result" 1; with a "Result"
 *   array whose last entry is 1; with no "Result" at all; HTTP 500 with a
 *   text body (over the face session: that text as the message). A refusal
 *   changes nothing on the device, except that the array form of a write of
 *   several items carries out every item but the last, whose entry is 1.
 *   On a path whose own success carries no "Result" (the AI setup, alarm
 *   linkage and scene pages), result-missing is the device's own success,
 *   carried out.
 * - cut, held, twice, sized: the device carries the request out, then sends
 *   the head and half of the body and closes the connection; holds the answer
 *   `hold_ms`; sends it twice (over HTTP both copies in one write, then the
 *   connection closes); or sends it grown to `bytes` bytes of valid
 *   JSON (a "Filler" text beside "data", up to 100 MB).
 * `times` answers the next that many requests in the form (-1: every one).
 */
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zt_devsim {

enum class AnswerForm { Success, Failed, ScalarResult, ArrayResult, NoResult, Http500, Cut, Held, Twice, Sized };

struct AnswerFormSpec {
    AnswerForm form = AnswerForm::Success;
    int hold_ms = 0;       // held
    size_t bytes = 0;      // sized
    int times = -1;        // how many requests get it; -1 every one
    std::string reason = "refused"; // failed
};

// The largest sized answer.
constexpr size_t kMaxAnswerFormBytes = 100u * 1024 * 1024;

// "success", "failed", "result-scalar", "result-array", "result-missing",
// "http-500", "cut", "held", "twice", "sized".
const char* answer_form_name(AnswerForm form);
std::optional<AnswerForm> answer_form_of(const std::string& name);
// Every form, in the order above.
std::vector<AnswerForm> all_answer_forms();
// The refusals (failed to http-500).
bool answer_form_refuses(AnswerForm form);

struct AnswerFormRule {
    std::string path_or_type; // "/API/AI/Faces/Remove" or "AI_deleteFaces"
    AnswerFormSpec spec;
    int device = -1; // the device's index (0 the first); -1 every face device
};

// "path=/API/AI/Faces/Remove,form=result-array" with optional ",ms=N" (held),
// ",bytes=N" (sized), ",times=N", ",reason=TEXT" and ",device=N"; "type=AI_x"
// names a message type instead of a path. Nothing, with `error` set, for a
// text it cannot take.
std::optional<AnswerFormRule> parse_answer_form(const std::string& text, std::string* error = nullptr);

} // namespace zt_devsim
