/*
 * Drops the registry's tour collection and has createServices() make it anew; each access asks the
 * registry, so no pointer is kept here.
 */
#include "fresh_cruise_plans.h"

#include "model_servicelocator.h"
#include "ztpreview.h"

namespace zt_fake {

FreshCruisePlans::FreshCruisePlans()
{
    Model_ServiceLocator::dropCruisePlans();
    const int loginType = Model_ServiceLocator::zt_nLoginType;
    // The login type is 0 only during createServices(); the caller's value returns right after.
    Model_ServiceLocator::zt_nLoginType = 0;
    Model_ServiceLocator::createServices();
    Model_ServiceLocator::zt_nLoginType = loginType;
}

FreshCruisePlans::~FreshCruisePlans()
{
    ZTPreview::m_allCruiseStrategy.clear();
    Model_ServiceLocator::dropCruisePlans();
}

ZTCruisePlans* FreshCruisePlans::operator->() const
{
    return get();
}

ZTCruisePlans* FreshCruisePlans::get() const
{
    return Model_ServiceLocator::getCruisePlans();
}

} // namespace zt_fake
