#pragma once

// The lines between the application and its answer engine program, one JSON object a line.
//
// Commands (application → engine), "op":
//   prepare                                      start the profile and a spare page
//   page {id, width, height, background}        make a page; answered by "window", which the application
//                                                embeds, placing and sizing it from then on
//   content {id, markdown, spans, style, serial}
//   scrolling {id, on}
//   background {id, colour}
//   js {id, request, script}                     answered by "js"
//   selection {id, request}                      answered by "selection" with the page's selected text
//   close {id}
// Events (engine → application), "ev":
//   window {id, window}                          the page's native window, to embed
//   ready {id}   height {id, height, serial, complete}   pressed {id}
//   js {id, request, value}   selection {id, request, text}   link {url}
// The engine quits when its standard input closes; its page processes end with it.
namespace AnswerEngineProtocol {
inline constexpr const char* command = "op";
inline constexpr const char* event = "ev";
} // namespace AnswerEngineProtocol
