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

// The common pickers: the repeat visitor's extra pictures, the snapped-face
// picker of the repeat-visitor page and the device face picker.
constexpr ZtFaceRequest PickerExtraAdd{74, "/API/AI/ExtraFaces/Add"};
constexpr ZtFaceRequest PickerExtraRemove{75, "/API/AI/ExtraFaces/Remove"};
constexpr ZtFaceRequest SnapPickerSearch{77, "/API/AI/SnapedFaces/Search"};
constexpr ZtFaceRequest SnapPickerList{78, "/API/AI/SnapedFaces/GetByIndex"};
constexpr ZtFaceRequest SnapPickerCompareAdd{79, "/API/AI/CompareFaces/Add"};
constexpr ZtFaceRequest DevicePickerSnapSearch{80, "/API/AI/SnapedFaces/Search"};
constexpr ZtFaceRequest DevicePickerSnapList{81, "/API/AI/SnapedFaces/GetByIndex"};
constexpr ZtFaceRequest DevicePickerSnapFaces{82, "/API/AI/SnapedFaces/GetById"};
constexpr ZtFaceRequest DevicePickerGroupSearch{83, "/API/AI/AddedFaces/Search"};
constexpr ZtFaceRequest DevicePickerGroupList{108, "/API/AI/AddedFaces/GetByIndex"};
constexpr ZtFaceRequest DevicePickerGroupFaces{109, "/API/AI/AddedFaces/GetById"};
// The library's add-face dialog.
constexpr ZtFaceRequest AddFaceExtraGet{110, "/API/AI/ExtraFaces/Get"};
constexpr ZtFaceRequest AddFaceGroupAdd{111, "/API/AI/FDGroup/Add"};
constexpr ZtFaceRequest AddFaceAdd{117, "/API/AI/Faces/Add"};
constexpr ZtFaceRequest AddFaceModify{182, "/API/AI/Faces/Modify"};
// The group face editor's writes through the hub.
constexpr ZtFaceRequest EditorGroupAdd{183, "/API/AI/FDGroup/Add"};
constexpr ZtFaceRequest EditorFaceAdd{184, "/API/AI/Faces/Add"};
constexpr ZtFaceRequest EditorFaceModify{185, "/API/AI/Faces/Modify"};
constexpr ZtFaceRequest EditorExtraGet{198, "/API/AI/ExtraFaces/Get"};
// The face item dialog.
constexpr ZtFaceRequest ItemFaceGet{186, "/API/AI/AddedFaces/GetById"};
constexpr ZtFaceRequest ItemFaceAdd{187, "/API/AI/Faces/Add"};
constexpr ZtFaceRequest ItemFaceModify{188, "/API/AI/Faces/Modify"};
constexpr ZtFaceRequest ItemExtraGet{189, "/API/AI/ExtraFaces/Get"};
constexpr ZtFaceRequest ItemExtraAdd{190, "/API/AI/ExtraFaces/Add"};
constexpr ZtFaceRequest ItemExtraRemove{191, "/API/AI/ExtraFaces/Remove"};
// The recognition tab's database query and the library's face page.
constexpr ZtFaceRequest RecognitionDbIds{192, "/API/AI/AddedFaces/GetId"};
constexpr ZtFaceRequest RecognitionStopSearch{199, "/API/AI/SnapedFaces/StopSearch"};
constexpr ZtFaceRequest LibraryPageIds{193, "/API/AI/AddedFaces/GetId"};
constexpr ZtFaceRequest LibraryPageFaces{194, "/API/AI/AddedFaces/GetById"};
// The repeat visitor's detail dialog.
constexpr ZtFaceRequest VisitorDetailExtraGet{195, "/API/AI/ExtraFaces/Get"};
constexpr ZtFaceRequest VisitorDetailFaceAdd{196, "/API/AI/Faces/Add"};
constexpr ZtFaceRequest VisitorDetailFaceModify{197, "/API/AI/Faces/Modify"};
// The face groups of a device, answered to the shared hub (the attendance
// and statistics pages ask it too).
constexpr ZtFaceRequest SharedGroupQuery{73, "/API/AI/FDGroup/Get"};
// The attendance pages (the live board, the attendance page and its
// picture picker, the personnel page, the record and calculation reports,
// the persons of the report tab, the hub's group pictures of the board):
// one number for every operation they post, each to its operation's path;
// it brings the answers to the device's own hub, which takes each once by
// its request, and each page knows its own by the tag of its "MsgId".
constexpr ZtFaceRequest AttendancePages{76, nullptr};

// Every kind above.
constexpr const ZtFaceRequest* kAll[] = {
    &FaceSearch,
    &FaceSearchList,
    &FaceSearchPage,
    &FaceSearchStop,
    &ObjectSearch,
    &ObjectSearchList,
    &ObjectSearchPage,
    &ObjectSearchStop,
    &SearchGroupFaceIds,
    &SearchGroupFaces,
    &SearchCompareAdd,
    &VisitorSearch,
    &VisitorList,
    &VisitorFaces,
    &VisitorFeatures,
    &VisitorFilter,
    &VisitorMatch,
    &VisitorGroupFaceIds,
    &VisitorGroupFaces,
    &VisitorStop,
    &LibraryRemoveFaces,
    &LibraryMaintainDb,
    &PickerExtraAdd,
    &PickerExtraRemove,
    &SnapPickerSearch,
    &SnapPickerList,
    &SnapPickerCompareAdd,
    &DevicePickerSnapSearch,
    &DevicePickerSnapList,
    &DevicePickerSnapFaces,
    &DevicePickerGroupSearch,
    &DevicePickerGroupList,
    &DevicePickerGroupFaces,
    &AddFaceExtraGet,
    &AddFaceGroupAdd,
    &AddFaceAdd,
    &AddFaceModify,
    &EditorGroupAdd,
    &EditorFaceAdd,
    &EditorFaceModify,
    &EditorExtraGet,
    &ItemFaceGet,
    &ItemFaceAdd,
    &ItemFaceModify,
    &ItemExtraGet,
    &ItemExtraAdd,
    &ItemExtraRemove,
    &RecognitionDbIds,
    &RecognitionStopSearch,
    &LibraryPageIds,
    &LibraryPageFaces,
    &VisitorDetailExtraGet,
    &VisitorDetailFaceAdd,
    &VisitorDetailFaceModify,
    &SharedGroupQuery,
    &AttendancePages,
};

constexpr bool numbersDistinct()
{
    for (const ZtFaceRequest* a : kAll)
        for (const ZtFaceRequest* b : kAll)
            if (a != b && a->index == b->index)
                return false;
    return true;
}
static_assert(numbersDistinct(), "two face request kinds share a number");

} // namespace ZtFaceRequests
