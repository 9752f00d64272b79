/*
 * Orders the overlay buttons on opening if a catalogue is held and isInit is still false.
 */
#include "system/effects/OverlaySelectionUI.h"

#include "system/host/PluginInterface.h"

namespace kinora {

void OverlaySelectionUI::EnableUI() {
    PluginInterface* host = PluginInterface::instance.get();
    if (host && host->themeConfig && !isInit) InitializeUI(host->themeConfig->overlays);
    SelectionUI::EnableUI();
}

}  // namespace kinora
