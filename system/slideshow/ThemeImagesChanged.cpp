/*
 * Subscribing and unsubscribing build a new handler list and swap it in, so a raise under way
 * keeps walking the old one.
 */
#include "system/slideshow/ThemeImagesChanged.h"

namespace kinora {

ThemeImagesChanged::Token ThemeImagesChanged::Subscribe(Handler handler) {
    auto list = std::make_shared<List>(subscribers_ ? *subscribers_ : List{});
    const Token token = next_++;
    list->emplace_back(token, std::move(handler));
    subscribers_ = std::move(list);
    return token;
}

void ThemeImagesChanged::Unsubscribe(Token token) {
    if (!subscribers_) return;
    // An unknown token leaves an equal copy.
    auto list = std::make_shared<List>();
    for (const auto& entry : *subscribers_)
        if (entry.first != token) list->push_back(entry);
    subscribers_ = std::move(list);
}

void ThemeImagesChanged::Raise() const {
    // Keeps the list alive during the calls: a handler removed meanwhile still runs this time, one
    // added waits for the next raise.
    const std::shared_ptr<const List> snapshot = subscribers_;
    if (!snapshot) return;
    for (const auto& entry : *snapshot) entry.second();
}

}  // namespace kinora
