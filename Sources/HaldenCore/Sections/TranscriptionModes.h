/*
 * Defines the choices a dictation profile can make and ties each enumerator to its JSON text
 * through a Json::EnumTraits specialisation. The specialisations stand beside the enums so that
 * code which sees an enum also sees its mapping.
 */
#pragma once

#include "HaldenCore/Json/JsonCoding.h"

// How a dictation profile's shortcut starts and stops recording.
enum class TranscriptionShortcutMode { toggle, pushToTalk, hybrid };

// The AI pass after a dictation.
enum class TranscriptionPostProcessingMode { raw, light, improve };

// How dictated text is handed over.
enum class TranscriptionDeliveryMode { clipboard, paste };

template <> struct Json::EnumTraits<TranscriptionShortcutMode> {
    using E = TranscriptionShortcutMode;
    static constexpr std::string_view name = "TranscriptionShortcutMode";
    // Renaming a text here changes the stored format. A new enumerator needs a pair and a larger
    // array size; a size above the number of pairs leaves an entry with an empty text.
    static constexpr std::array<std::pair<E, std::string_view>, 3> cases{{
        {E::toggle, "toggle"}, {E::pushToTalk, "pushToTalk"}, {E::hybrid, "hybrid"},
    }};
};

template <> struct Json::EnumTraits<TranscriptionPostProcessingMode> {
    using E = TranscriptionPostProcessingMode;
    static constexpr std::string_view name = "TranscriptionPostProcessingMode";
    static constexpr std::array<std::pair<E, std::string_view>, 3> cases{{
        {E::raw, "raw"}, {E::light, "light"}, {E::improve, "improve"},
    }};
};

template <> struct Json::EnumTraits<TranscriptionDeliveryMode> {
    using E = TranscriptionDeliveryMode;
    static constexpr std::string_view name = "TranscriptionDeliveryMode";
    static constexpr std::array<std::pair<E, std::string_view>, 2> cases{{
        {E::clipboard, "clipboard"}, {E::paste, "paste"},
    }};
};
