#pragma once

// Stored site addresses and what opening them must do: the refusal the HUD shows, or none when the address opens.
struct SiteAddressCase {
    const char* address;
    const char* refusal; // null: opened
};

inline constexpr SiteAddressCase siteAddressCases[] = {
    {"file:///etc/hostname", "Only web addresses (http, https) can be opened, not file: addresses."},
    {"javascript:alert(1)", "Only web addresses (http, https) can be opened, not javascript: addresses."},
    {"data:text/plain,hello", "Only web addresses (http, https) can be opened, not data: addresses."},
    {"ftp://example.org/pub", "Only web addresses (http, https) can be opened, not ftp: addresses."},
    {"Custom-Handler://run", "Only web addresses (http, https) can be opened, not custom-handler: addresses."},
    {"example.org", "Only web addresses (http, https) can be opened, not addresses without a scheme."},
    {"https:///etc/hostname", "This https: address has no host, so it was not opened."},
    {"https://example.org/a?b=1", nullptr},
};
