/*
 * Orders the frame buttons on opening if a catalogue is held and isInit is still false.
 */
#include "system/effects/FrameSelectionUI.h"

#include "system/host/PluginInterface.h"

namespace kinora {

void FrameSelectionUI::EnableUI() {
    PluginInterface* host = PluginInterface::instance.get();
    if (host && host->themeConfig && !isInit) InitializeUI(host->themeConfig->frames);
    SelectionUI::EnableUI();
}

}  // namespace kinora
