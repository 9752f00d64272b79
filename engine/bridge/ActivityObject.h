#pragma once
// The object that hosts the engine view (on Android, the activity). The system passes it as the
// first argument of most host operations; the host uses the id to know which of its views asked.
#include <ostream>

namespace kn {

struct ActivityObject {
    int id = 0;  // 0: no host has named its view yet

    friend bool operator==(const ActivityObject&, const ActivityObject&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ActivityObject& activity) {
        return out << "activity#" << activity.id;
    }
};

}  // namespace kn
