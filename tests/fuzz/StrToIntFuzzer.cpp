// libFuzzer target: StrToInt on any bytes at all must agree with the
// reference model on the value, or on the failure and its exact message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ReferenceModel.h"
#include "SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The reference model's pattern match is recursive; keep its texts short
    // enough for its stack. StrToInt's own long-text behaviour is tested apart.
    if (size > 4096) return -1;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto expected = reference::StrToInt(text);
    try {
        const std::int32_t value = sysutils::StrToInt(text);
        if (!expected || *expected != value) std::abort();
    } catch (const sysutils::EConvertError& e) {
        if (expected || e.Message() != reference::NotAnIntegerMessage(text)) std::abort();
    }
    return 0;
}
