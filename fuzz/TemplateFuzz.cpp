// Object templates from any bytes: reading gives a template or errors, never a crash. A
// template that was read is written, read back and written again, and both writings are the
// same document (reading the result back gives the same objects).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefab/TemplateAssets.h"
#include "engine/prefab/TemplateReader.h"
#include "engine/prefab/TemplateWriter.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kn::NoTemplateAssets assets;
    const kn::TemplateReader reader(assets);
    const kn::TemplateWriter writer(assets);
    kn::TemplateReadResult read = reader.ReadText(text, "fuzz.json");
    if (!read.Ok()) {
        kinora::fuzz::Check(!read.errors.empty(), "a template was refused without a reason");
        return 0;
    }
    const kn::TemplateWriteResult first = writer.Write(*read.root);
    if (!first.Ok()) return 0;  // e.g. a reference the writer cannot name
    std::string firstText;
    try {
        firstText = first.document.dump();
    } catch (const nlohmann::json::exception&) {
        return 0;  // a name that is not UTF-8
    }
    kn::TemplateReadResult again = reader.ReadText(firstText, "fuzz-written.json");
    if (!again.Ok()) kinora::fuzz::Finding("a written template does not read back: " + again.ErrorText());
    const kn::TemplateWriteResult second = writer.Write(*again.root);
    kinora::fuzz::Check(second.Ok(), "a template read back cannot be written");
    kinora::fuzz::Check(second.document == first.document, "a template written twice differs");
    return 0;
}
