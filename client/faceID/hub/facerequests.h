// The face pages' requests, each named once beside its path: the number the
// device's replies come back under (the device's own hub takes 74 to 83, 108
// to 111, 117 and 160 to 199) and the path it goes to. No two kinds share a
// number; the hub matches each reply to its request by a number of its own.
#pragma once

struct ZtFaceRequest {
    int index;
    const char* path;
};

namespace ZtFaceRequests {
// The face and object search page.
constexpr ZtFaceRequest FaceSearch{160, "/API/AI/SnapedFaces/Search"};
constexpr ZtFaceRequest FaceSearchList{161, "/API/AI/SnapedFaces/GetByIndex"};
constexpr ZtFaceRequest FaceSearchPage{162, "/API/AI/SnapedFaces/GetById"};
constexpr ZtFaceRequest FaceSearchStop{163, "/API/AI/SnapedFaces/StopSearch"};
constexpr ZtFaceRequest ObjectSearch{164, "/API/AI/SnapedObjects/Search"};
constexpr ZtFaceRequest ObjectSearchList{165, "/API/AI/SnapedObjects/GetByIndex"};
constexpr ZtFaceRequest ObjectSearchPage{166, "/API/AI/SnapedObjects/GetById"};
constexpr ZtFaceRequest ObjectSearchStop{167, "/API/AI/SnapedObjects/StopSearch"};
constexpr ZtFaceRequest SearchGroupFaceIds{168, "/API/AI/AddedFaces/GetId"};
constexpr ZtFaceRequest SearchGroupFaces{169, "/API/AI/AddedFaces/GetById"};
constexpr ZtFaceRequest SearchCompareAdd{170, "/API/AI/CompareFaces/Add"};
// The repeat-visitor page's search chain and its look-ups.
constexpr ZtFaceRequest VisitorSearch{171, "/API/AI/SnapedFaces/Search"};
constexpr ZtFaceRequest VisitorList{172, "/API/AI/SnapedFaces/GetByIndex"};
constexpr ZtFaceRequest VisitorFaces{173, "/API/AI/SnapedFaces/GetById"};
constexpr ZtFaceRequest VisitorFeatures{174, "/API/AI/SnapedFeaturesId/Get"};
constexpr ZtFaceRequest VisitorFilter{175, "/API/AI/FilterSnapedFaces/Get"};
constexpr ZtFaceRequest VisitorMatch{176, "/API/AI/MatchAddedFaces/Get"};
constexpr ZtFaceRequest VisitorGroupFaceIds{177, "/API/AI/AddedFaces/GetId"};
constexpr ZtFaceRequest VisitorGroupFaces{178, "/API/AI/AddedFaces/GetById"};
constexpr ZtFaceRequest VisitorStop{179, "/API/AI/SnapedFaces/StopSearch"};
// The face library: removal from devices and the database transfer.
constexpr ZtFaceRequest LibraryRemoveFaces{180, "/API/AI/Faces/Remove"};
constexpr ZtFaceRequest LibraryMaintainDb{181, "/API/AI/MaintainDB/Config"};

} // namespace ZtFaceRequests
