// The registry's holders of the face configuration page's shared models:
// without a parent, so that they outlive every registry a test makes.
#include "model_servicelocator.h"

#include "ztattendancedetailtablemodel.h"
#include "ztattendancetablemodel.h"
#include "ztfaceconfigdatabasemodel.h"
#include "ztfaceconfigmodel.h"
#include "ztfacemodelconfiguration.h"

ZTFaceConfigModel* Model_ServiceLocator::getFaceConfigModel()
{
    static ZTFaceConfigModel* model = new ZTFaceConfigModel(nullptr);
    return model;
}

ZTFaceConfigDateBaseModel* Model_ServiceLocator::getFaceConfigDataBaseModel()
{
    static ZTFaceConfigDateBaseModel* model = new ZTFaceConfigDateBaseModel(nullptr);
    return model;
}

ZTFaceModelConfiguration* Model_ServiceLocator::getFaceConfiguration()
{
    static ZTFaceModelConfiguration* model = new ZTFaceModelConfiguration(nullptr);
    return model;
}

ZTAttendanceTableModel* Model_ServiceLocator::getAttendModel()
{
    static ZTAttendanceTableModel* model = new ZTAttendanceTableModel(nullptr);
    return model;
}

ZTAttendanceDetailTableModel* Model_ServiceLocator::getAttendanceDetailModel()
{
    static ZTAttendanceDetailTableModel* model = new ZTAttendanceDetailTableModel(nullptr);
    return model;
}
