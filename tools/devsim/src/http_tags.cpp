/*
 * Keeps a list of playback tags in memory and lets HTTP requests search and edit it, noting
 * requests in a log that can be read back. handle() parses the body, then either filters the tags
 * by time, channel and name, or applies one add, delete or rename chosen by "operate". The tag
 * list, log, label counter, delay and callback all sit behind one mutex, which handle() holds from
 * after parsing until it returns.
 */
#include "http_tags.h"
#include "json_text.h"

#include <json/json.h>

#include <algorithm>

namespace zt_devsim {
namespace {

const char kGet[] = "/API/Playback/Tag/Get";
const char kSet[] = "/API/Playback/Tag/Set";

// Refusals also carry status 200; the client has to read "result" to tell them apart.
std::pair<int, std::string> answer(const char* result)
{
    Json::Value root(Json::objectValue);
    root["version"] = "1.0";
    root["result"] = result;
    return {200, json_text(root)};
}

// "MM/dd/yyyy" and "hh:mm:ss" as one comparable text, empty when malformed.
std::string moment(const std::string& date, const std::string& time)
{
    if (date.size() != 10 || date[2] != '/' || date[5] != '/' || time.size() != 8)
        return {};
    // With the year first, then month, day and time, plain text comparison follows time order:
    // "12/31/2030" and "08:30:00" give "2030123108:30:00". Only lengths and slashes are checked,
    // not the digits.
    return date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) + time;
}

} // namespace

bool HttpTags::serves(const std::string& path)
{
    return path == kGet || path == kSet;
}

void HttpTags::set(const std::vector<RecordTag>& tags)
{
    std::lock_guard<std::mutex> lk(mu_);
    tags_ = tags;
}

std::vector<RecordTag> HttpTags::tags() const
{
    std::lock_guard<std::mutex> lk(mu_);
    return tags_;
}

std::vector<std::string> HttpTags::log() const
{
    std::lock_guard<std::mutex> lk(mu_);
    return log_;
}

// The delay is only stored for delay_ms() to report; handle() itself does not wait.
void HttpTags::set_delay_ms(int ms)
{
    std::lock_guard<std::mutex> lk(mu_);
    delay_ms_ = ms;
}

void HttpTags::set_on_set(std::function<bool(const std::string& body)> f)
{
    std::lock_guard<std::mutex> lk(mu_);
    on_set_ = std::move(f);
}

int HttpTags::delay_ms() const
{
    std::lock_guard<std::mutex> lk(mu_);
    return delay_ms_;
}

// Any path other than the Get one is handled as a set, so callers should ask serves() first.
std::pair<int, std::string> HttpTags::handle(const std::string& path, const std::string& body)
{
    Json::Value root;
    if (!json_parse(body, root) || !root.isObject() || !root["data"].isObject())
        return answer("failed");
    const Json::Value& d = root["data"];
    std::vector<std::string> channels;
    if (d["channel"].isArray())
        for (const Json::Value& c : d["channel"])
            if (c.isString())
                channels.push_back(c.asString());
    std::lock_guard<std::mutex> lk(mu_);
    if (path == kGet) {
        const std::string from = moment(d["start_date"].asString(), d["start_time"].asString());
        const std::string to = moment(d["end_date"].asString(), d["end_time"].asString());
        const std::string keyword = d["Keyword"].asString();
        std::string line = "get " + d["start_date"].asString() + " " + d["start_time"].asString() + " - " +
                           d["end_date"].asString() + " " + d["end_time"].asString() + " ch=";
        for (size_t i = 0; i < channels.size(); ++i)
            line += (i ? "," : "") + channels[i];
        line += " keyword=" + keyword;
        // Logged before the span is checked, so a malformed search leaves a line too.
        log_.push_back(line);
        if (from.empty() || to.empty())
            return answer("failed");
        Json::Value all(Json::arrayValue);
        for (const RecordTag& t : tags_) {
            const std::string at = moment(t.date, t.time);
            // Both ends of the span count. A stored tag with a malformed date or time yields an
            // empty text, which sorts before any valid start, and is skipped.
            if (at < from || at > to)
                continue;
            // An empty channel list matches nothing, rather than every channel.
            if (std::find(channels.begin(), channels.end(), t.channel) == channels.end())
                continue;
            if (!keyword.empty() && t.name.find(keyword) == std::string::npos)
                continue;
            Json::Value info(Json::objectValue);
            info["Tag_date"] = t.date;
            info["Tag_time"] = t.time;
            info["channel"] = t.channel;
            info["label_id"] = t.label_id;
            info["record_id"] = t.record_id;
            info["chNum"] = t.ch_num;
            info["Tag_name"] = t.name;
            Json::Value item(Json::objectValue);
            item["tag_info"] = info;
            all.append(item);
        }
        Json::Value out(Json::objectValue);
        out["version"] = "1.0";
        out["result"] = "success";
        out["data"]["Pre-play"] = "30";
        out["data"]["Post-play"] = "30";
        out["data"]["all_tag_info"] = all;
        return {200, json_text(out)};
    }
    // The callback runs with mu_ held, so it must not call this object's locking methods, which
    // would lock the same non-recursive mutex again.
    if (on_set_ && on_set_(body)) {
        log_.push_back("refused operate=" + std::to_string(d["operate"].asInt()));
        return answer("failed");
    }
    // A missing or non-integral operate becomes -1 and ends at the refusal at the bottom.
    const int operate = d["operate"].isIntegral() ? d["operate"].asInt() : -1;
    const std::string channel = channels.empty() ? std::string() : channels.front();
    if (operate == 0) {
        RecordTag t;
        t.channel = channel;
        t.ch_num = 0;
        // rfind with position 0 is a prefix test. "IP_CH3" and "CH3" both give 2, as ch_num counts
        // from 0; other keys keep 0.
        if (channel.rfind("IP_CH", 0) == 0)
            t.ch_num = std::atoi(channel.c_str() + 5) - 1;
        else if (channel.rfind("CH", 0) == 0)
            t.ch_num = std::atoi(channel.c_str() + 2) - 1;
        t.name = d["Tag_name"].asString();
        t.date = d["Tag_date"].asString();
        t.time = d["Tag_time"].asString();
        // Labels given here start at 1001, and one is used up even when the add is refused below.
        t.label_id = ++next_label_;
        t.record_id = 1;
        log_.push_back("add " + t.channel + " " + t.date + " " + t.time + " name=" + t.name);
        if (moment(t.date, t.time).empty() || t.channel.empty())
            return answer("failed");
        tags_.push_back(t);
        return answer("success");
    }
    const int label = d["label_id"].asInt();
    const int record = d["record_id"].asInt();
    // Label, record and channel must all match, and the first such tag is taken. The iterator
    // stays usable because the lock is held until return.
    auto it = std::find_if(tags_.begin(), tags_.end(), [&](const RecordTag& t) {
        return t.label_id == label && t.record_id == record && t.channel == channel;
    });
    if (operate == 1) {
        log_.push_back("delete " + channel + " label=" + std::to_string(label));
        if (it == tags_.end())
            return answer("failed");
        tags_.erase(it);
        return answer("success");
    }
    if (operate == 2) {
        log_.push_back("rename " + channel + " label=" + std::to_string(label) + " name=" + d["Tag_name"].asString());
        if (it == tags_.end())
            return answer("failed");
        it->name = d["Tag_name"].asString();
        return answer("success");
    }
    log_.push_back("set operate=" + std::to_string(operate));
    return answer("failed");
}

} // namespace zt_devsim
