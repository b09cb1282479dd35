#include "widget_playback_option.h"

Widget_Playback_Option::Widget_Playback_Option(QWidget* parent) : Widget_Playback_SearchConfig(parent)
{
    setObjectName(QStringLiteral("Widget_Playback_Option"));
    resize(260, 200);
}
