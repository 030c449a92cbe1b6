#pragma once

#include <optional>
#include <string>
#include <string_view>

// The program's registry, kept as a per-user store of files under
// $XDG_CONFIG_HOME/nimbrel/registry/ (default ~/.config/nimbrel/registry/). A registry path is a
// root name ("HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE" or "HKEY_CLASSES_ROOT"), then "\" and the
// subkeys separated by "\". A key is a folder, a value a file named by the value name ("@" for
// the default value) holding exactly the value's bytes. Key and value names that could leave
// the store (empty, ".", "..", holding "/" or a zero byte) are refused.

// The store's folder, without a trailing "/".
std::string registryFolder();

// The value's bytes; none when the key or value is missing, unreadable or empty. A string
// value ends with its terminating zero.
std::optional<std::string> registryRead(std::string_view path, std::string_view valueName);

// A string value without its terminating zero (the bytes up to the first zero).
std::optional<std::string> registryReadText(std::string_view path, std::string_view valueName);

enum class RegistryFormat {
    Text, // stored with a terminating zero
    Raw, // stored exactly as given
};

// Creates the key when missing and sets the value; an empty value name sets the default value.
bool registryWrite(std::string_view path, std::string_view valueName, std::string_view bytes,
    RegistryFormat format = RegistryFormat::Text);

// Removes the key with all its subkeys and values; false for a key that does not exist (or a
// root name alone).
bool registryDeleteTree(std::string_view path);

// The folder of a key inside the store, or none when the path is not acceptable.
std::optional<std::string> registryKeyFolder(std::string_view path);

// The key of this program's installation values ("RootDir", "Build").
inline constexpr std::string_view nimbrelRegistryKey = "HKEY_LOCAL_MACHINE\\Software\\Varnhold Inc\\Nimbrel";
