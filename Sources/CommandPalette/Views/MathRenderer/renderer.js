// Renders an AI answer: Markdown (no raw HTML) with TeX math spans that the application lifted out beforehand
// and marked with private-use placeholders. The text arrives through the web channel, never as script.
"use strict";

const md = window.markdownit({ html: false, linkify: true, typographer: false });
let bridge = null;
let serial = 0; // of the content drawn last; 0 before the first

function escapeText(text) {
  const div = document.createElement("div");
  div.textContent = text;
  return div.innerHTML;
}

function renderMath(span) {
  try {
    return katex.renderToString(span.tex, { displayMode: span.display, throwOnError: false, trust: false, output: "html" });
  } catch (e) {
    return escapeText(span.source);
  }
}

function applyStyle(style) {
  const root = document.documentElement.style;
  for (const [name, value] of Object.entries(style.variables || {})) root.setProperty("--" + name, value);
  document.body.classList.toggle("monospaced", !!style.monospaced);
}

function reportHeight() {
  if (!bridge || serial === 0) return;
  const content = document.getElementById("content");
  bridge.reportHeight(Math.ceil(content.getBoundingClientRect().height), serial);
}

function render(markdown, spans, style, contentSerial) {
  serial = contentSerial;
  applyStyle(style);
  const html = md.render(markdown).replace(/\uE000(\d+)\uE001/g, (whole, index) => {
    const span = spans[Number(index)];
    return span ? renderMath(span) : whole;
  });
  document.getElementById("content").innerHTML = html;
  document.body.classList.toggle("scrolls", !!style.scrolls);
  reportHeight();
}

document.addEventListener("mousedown", (event) => {
  const onLink = event.target.closest && event.target.closest("a");
  if (!onLink && bridge) bridge.pressed();
});

document.addEventListener("click", (event) => {
  const link = event.target.closest ? event.target.closest("a") : null;
  if (!link) return;
  event.preventDefault();
  if (bridge) bridge.openLink(link.href);
});

window.addEventListener("DOMContentLoaded", () => {
  new ResizeObserver(reportHeight).observe(document.getElementById("content"));
  new QWebChannel(qt.webChannelTransport, (channel) => {
    bridge = channel.objects.bridge;
    bridge.contentChanged.connect(render);
    bridge.scrollingChanged.connect((scrolls) => document.body.classList.toggle("scrolls", scrolls));
    bridge.pageReady();
  });
});
