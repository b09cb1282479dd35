// The maintenance request's answer, for the face API.
#pragma once
#include "zt_devsim/face_database.h"

#include <json/json.h>

namespace zt_devsim {

// Fills the answer's "data" (which holds "MsgId") for the request's "data".
void answer_maintain_db(FaceDatabase& db, const Json::Value& request, Json::Value& answer);

} // namespace zt_devsim
