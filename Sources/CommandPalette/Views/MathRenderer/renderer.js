// Renders an AI answer: Markdown (no raw HTML) with TeX math spans that the application lifted out beforehand
// and marked with private-use placeholders. The text arrives through the web channel, never as script.
//
// Long answers are drawn in steps: the blocks that fill the view's maximum height first, then the height is
// reported (the view only needs to know it is full), and the rest follows in later tasks.
"use strict";

const options = { html: false, linkify: true, typographer: false };
// The block pass over the whole text is cheap; inline parsing (emphasis, links, linkify) runs per step.
const blockParser = window.markdownit(options);
blockParser.core.ruler.enableOnly(["normalize", "block", "strip_references"]);
const inlineParser = window.markdownit(options);
inlineParser.core.ruler.disable(["normalize", "block", "strip_references"]);

const firstStepBlocks = 8;   // top-level blocks drawn before the height is first measured
const laterStepBlocks = 400; // per task once the view is full
const headChars = 12000;     // of a long text parsed before the first height report
let bridge = null;
let serial = 0; // of the content drawn last; 0 before the first
let pending = null; // content that waits for the page to have a width
let remaining = []; // blocks of the current content not drawn yet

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

function contentHeight() {
  return Math.ceil(document.getElementById("content").getBoundingClientRect().height);
}

function reportHeight() {
  if (!bridge || serial === 0 || pending) return;
  bridge.reportHeight(contentHeight(), serial, remaining.length === 0);
}

// The token stream split at top-level block boundaries.
function topLevelBlocks(tokens) {
  const blocks = [];
  let start = 0;
  tokens.forEach((token, i) => {
    if (token.level === 0 && token.nesting !== 1) {
      blocks.push(tokens.slice(start, i + 1));
      start = i + 1;
    }
  });
  if (start < tokens.length) blocks.push(tokens.slice(start));
  return blocks;
}

function blocksToHtml(blocks, doc) {
  const tokens = blocks.flat();
  const state = new inlineParser.core.State("", inlineParser, doc.env);
  state.tokens = tokens;
  inlineParser.core.process(state);
  return inlineParser.renderer.render(tokens, inlineParser.options, doc.env).replace(/\uE000(\d+)\uE001/g, (whole, index) => {
    const span = doc.spans[Number(index)];
    return span ? renderMath(span) : whole;
  });
}

function drawNext(doc, count, replace) {
  const html = blocksToHtml(remaining.splice(0, count), doc);
  const content = document.getElementById("content");
  if (replace) content.innerHTML = html;
  else content.insertAdjacentHTML("beforeend", html);
}

// Draws the blocks until they are taller than `limit` (or all are drawn), replacing what was there.
function fill(doc, limit) {
  let count = firstStepBlocks;
  drawNext(doc, count, true);
  while (remaining.length > 0 && contentHeight() <= limit) drawNext(doc, (count *= 2), false);
}

function drawRemainder(doc, contentSerial) {
  if (contentSerial !== serial || remaining.length === 0) return; // replaced meanwhile
  drawNext(doc, laterStepBlocks, false);
  if (remaining.length > 0) setTimeout(() => drawRemainder(doc, contentSerial), 0);
  else reportHeight();
}

function drawWhole(markdown, spans, limit, contentSerial) {
  if (contentSerial !== serial) return;
  const doc = { env: {}, spans };
  remaining = topLevelBlocks(blockParser.parse(markdown, doc.env));
  fill(doc, limit);
  reportHeight();
  if (remaining.length > 0) setTimeout(() => drawRemainder(doc, contentSerial), 0);
}

function render(markdown, spans, style, contentSerial) {
  // A page that has just moved into a new view may not know its width yet (drawing would then wrap at every
  // letter): it draws at the view's width, which the application sends along, until its own arrives.
  const content = document.getElementById("content");
  if (window.innerWidth === 0 && !(style.width > 0)) {
    pending = [markdown, spans, style, contentSerial];
    return;
  }
  content.style.width = window.innerWidth === 0 ? style.width + "px" : "";
  pending = null;
  serial = contentSerial;
  applyStyle(style);
  document.body.classList.toggle("scrolls", !!style.scrolls);
  const limit = style.maxHeight > 0 ? style.maxHeight : Infinity;
  // Parsing a long text as a whole takes longer than the view can wait: a head cut at a paragraph break is
  // drawn first, and when it fills the view the whole text replaces it in a later task.
  const cut = markdown.length > headChars ? markdown.lastIndexOf("\n\n", headChars) : -1;
  if (cut > 0) {
    const head = { env: {}, spans };
    remaining = topLevelBlocks(blockParser.parse(markdown.slice(0, cut), head.env));
    fill(head, limit);
    if (contentHeight() > limit) {
      remaining = [markdown]; // not all drawn yet
      reportHeight();
      setTimeout(() => drawWhole(markdown, spans, limit, contentSerial), 0);
      return;
    }
  }
  drawWhole(markdown, spans, limit, contentSerial);
}

// A fresh page runs the renderers once on a sample, off screen, so the first answer finds them compiled and
// the math fonts loaded.
function warmUp() {
  const sample = document.createElement("div");
  sample.style.cssText = "position:absolute; left:-10000px; top:0; width:600px; visibility:hidden";
  sample.innerHTML = blocksToHtml(topLevelBlocks(blockParser.parse(
    "## A\n\nSome **bold** and `code`, a [link](https://example.org) \uE0000\uE001 and \uE0001\uE001\n\n" +
    "| a | b |\n|---|---|\n| 1 | 2 |\n\n```\nx\n```\n\n- one\n- two\n\n> quote\n", {})), {
    env: {},
    spans: [{ tex: "\\int_0^1 x^2\\,dx = \\frac{1}{3}", display: false, source: "" },
            { tex: "\\sum_{k=1}^n k = \\sqrt{n}", display: true, source: "" }],
  });
  document.body.appendChild(sample);
  sample.getBoundingClientRect();
  sample.remove();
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

window.addEventListener("resize", () => {
  if (window.innerWidth === 0) return;
  document.getElementById("content").style.width = "";
  if (pending) render(...pending);
});

window.addEventListener("DOMContentLoaded", () => {
  warmUp();
  new ResizeObserver(reportHeight).observe(document.getElementById("content"));
  new QWebChannel(qt.webChannelTransport, (channel) => {
    bridge = channel.objects.bridge;
    bridge.contentChanged.connect(render);
    bridge.scrollingChanged.connect((scrolls) => document.body.classList.toggle("scrolls", scrolls));
    bridge.pageReady();
  });
});
