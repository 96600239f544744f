// The page of `fpsclient view`: draws the engine's snapshot as it changes and sends the player's
// taps, typing and the device's orientation back. Texts from the engine become DOM text nodes;
// only the rich-text tags <b>, <i>, <size=N> and <color=C> turn into styling.
"use strict";

const screenEl = document.getElementById("screen");
const phoneEl = document.getElementById("phone");
const logEl = document.getElementById("log");
const refusalEl = document.getElementById("refusal");
const sceneEl = document.getElementById("scene");
const orientationEl = document.getElementById("orientation");
const scenesEl = document.getElementById("scenes");
const busyEl = document.getElementById("busy");
const matchEl = document.getElementById("match-controls");

// Sent with every request: the program serves only the page that holds this run's token.
const TOKEN = document.querySelector('meta[name="fpsclient-token"]').content;
const HEADERS = { "X-Fpsclient-Token": TOKEN };
const SILENT = "the program does not answer";

const RICH_TAG = /<(\/?)(b|i|size|color)(?:=([^>]*))?>/g;
const COLOR = /^(#[0-9a-fA-F]{3,8}|[a-zA-Z]+)$/;

// A rich text as DOM nodes appended to parent. Unknown tags stay as they are written.
function richText(parent, text) {
  const stack = [parent];
  let at = 0;
  const put = (s) => {
    const lines = s.split("\n");
    lines.forEach((line, i) => {
      if (i > 0) stack[stack.length - 1].appendChild(document.createElement("br"));
      if (line) stack[stack.length - 1].appendChild(document.createTextNode(line));
    });
  };
  for (const m of text.matchAll(RICH_TAG)) {
    put(text.slice(at, m.index));
    at = m.index + m[0].length;
    const [, closing, tag, value] = m;
    if (closing) {
      if (stack.length > 1 && stack[stack.length - 1].dataset.tag === tag) stack.pop();
      else put(m[0]);
      continue;
    }
    const span = document.createElement(tag === "b" ? "b" : tag === "i" ? "i" : "span");
    span.dataset.tag = tag;
    if (tag === "size") {
      const size = Number(value);
      if (!(size > 0)) { put(m[0]); continue; }
      span.style.fontSize = Math.min(40, Math.max(8, size * 0.45)) + "px";
    } else if (tag === "color") {
      if (!COLOR.test(value || "")) { put(m[0]); continue; }
      span.style.color = value;
    }
    stack[stack.length - 1].appendChild(span);
    stack.push(span);
  }
  put(text.slice(at));
}

// Actions go one after the other, so a tap never overtakes the typing before it.
let sending = Promise.resolve();
function send(action, body) {
  inFlight(+1);
  sending = sending.then(() => post(action, body)).finally(() => inFlight(-1));
  return sending;
}

// An action the program has not answered yet shows beside the scene's name.
let pending = 0;
function inFlight(change) {
  pending += change;
  busyEl.hidden = pending === 0;
  document.body.dataset.pending = String(pending);
}

async function post(action, body) {
  try {
    const answer = await fetch("/" + action, {
      method: "POST",
      headers: { ...HEADERS, "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    const doc = await answer.json();
    refusalEl.textContent = answer.ok ? "" : doc.error;
  } catch (e) {
    refusalEl.textContent = SILENT;
  }
}

// "#RRGGBBAA" as a CSS colour.
function cssColor(hex) {
  return /^#[0-9A-F]{8}$/i.test(hex) ? hex : "transparent";
}

function drawObject(node, path) {
  const el = document.createElement("div");
  el.className = "object";
  el.dataset.name = node.name;
  el.dataset.path = path;
  el.title = path;
  if (node.group) el.style.opacity = String(node.group.alpha);
  if (node.image) el.appendChild(drawPicture(node.image));
  raisePopup(el, node, path);
  if (node.button) {
    const button = document.createElement("button");
    richText(button, node.text !== undefined ? node.text : node.name);
    button.disabled = !node.button.interactable;
    button.addEventListener("click", () => send("tap", { object: path }));
    el.appendChild(button);
  } else if (node.text !== undefined) {
    const text = document.createElement("div");
    text.className = "text";
    richText(text, node.text);
    el.appendChild(text);
  }
  if (node.input) {
    const input = document.createElement("input");
    input.type = node.input.password ? "password" : "text";
    input.value = node.input.text;
    input.placeholder = node.name;
    input.disabled = !node.input.interactable;
    input.dataset.path = path;
    // The screen shows a password as stars only; what is typed replaces the whole of it.
    if (node.input.password) input.addEventListener("focus", () => { input.value = ""; });
    // Sent when the field is left after typing: a field redrawn while typed into holds the
    // typing (data-typed) without a change of its own to report.
    input.addEventListener("input", () => { input.dataset.typed = "yes"; });
    input.addEventListener("blur", () => {
      if (input.dataset.typed) send("type", { object: path, text: input.value });
    });
    input.addEventListener("keydown", (e) => { if (e.key === "Enter") input.blur(); });
    el.appendChild(input);
  }
  if (node.toggle) el.appendChild(drawToggle(node.toggle, path));
  if (node.slider) {
    const slider = document.createElement("input");
    slider.type = "range";
    slider.min = node.slider.min;
    slider.max = node.slider.max;
    slider.step = "any";
    slider.value = node.slider.value;
    slider.disabled = true;
    const label = document.createElement("div");
    label.className = "slider";
    label.textContent = `${node.name} ${node.slider.value} of ${node.slider.min}..${node.slider.max}`;
    label.appendChild(slider);
    el.appendChild(label);
  }
  for (const child of node.children || []) {
    const drawn = drawObject(child, path + "/" + child.name);
    if (drawn) el.appendChild(drawn);
  }
  return el.childNodes.length ? el : null;
}

// The pictures the program has, by sprite name; any other sprite is drawn as a neutral tile.
let pictures = new Set();
const SPINNER = "loading_icon";

function drawPicture(image) {
  const sprite = image.sprite || "";
  if (!pictures.has(sprite)) {
    const tile = document.createElement("div");
    tile.className = "image tile";
    tile.dataset.sprite = sprite;
    return tile;
  }
  const picture = document.createElement("img");
  picture.className = sprite === SPINNER ? "image picture spinner" : "image picture";
  picture.src = `/pictures/${sprite}.svg`;
  picture.alt = "";
  picture.dataset.sprite = sprite;
  picture.draggable = false;
  return picture;
}

// A canvas is drawn at its order; one that takes the taps below it (a popup, a window, a busy
// indicator) covers what the engine says it covers: the screen, or, inside a canvas that is not
// a root object, that canvas alone (engine::CheckTap).
function raisePopup(el, node, path) {
  if (!node.canvas) return;
  el.style.zIndex = String(node.sortingOrder || 0);
  if (path.includes("/")) el.classList.add("area");
  if (node.blocksRaycasts) el.classList.add("popup");
}

// A toggle flips as a button is tapped: the engine flips it, and the next state shows it.
function drawToggle(toggle, path) {
  const box = document.createElement("input");
  box.type = "checkbox";
  box.checked = toggle.isOn;
  box.disabled = !toggle.interactable;
  box.addEventListener("click", (e) => {
    e.preventDefault();
    send("tap", { object: path });
  });
  return box;
}

// The first canvas is the screen; each later one is drawn above it, and dims what it covers
// when it shows anything (a popup).
function drawScreen(snapshot) {
  const focused = document.activeElement && document.activeElement.dataset.path;
  const typing = focused ? document.activeElement.value : null;
  const typed = focused ? document.activeElement.dataset.typed : undefined;
  screenEl.replaceChildren();
  let base = null;
  const names = [];
  for (const scene of snapshot.scenes || []) {
    if ((scene.objects || []).length) names.push(scene.name);
    for (const root of scene.objects || []) {
      const drawn = drawObject(root, root.name);
      if (!drawn) continue;
      const layer = document.createElement("div");
      layer.className = "layer";
      if (root.canvas && base) layer.classList.add("covering");
      if (root.canvas) layer.classList.add("canvas");
      layer.appendChild(drawn);
      if (!base) base = layer;
      screenEl.appendChild(layer);
    }
  }
  // The active scene; the one kept across loads comes after it.
  sceneEl.textContent = names[0] || "no scene";
  showScene(names[0] || "");
  if (focused) {
    const again = screenEl.querySelector(`input[data-path="${CSS.escape(focused)}"]`);
    if (again && !again.disabled) {
      // Focused first: a password field clears itself when it takes the focus.
      again.focus();
      again.value = typing;
      if (typed) again.dataset.typed = typed;
    }
  }
}

function drawLog(lines) {
  const follow = logEl.scrollTop + logEl.clientHeight >= logEl.scrollHeight - 4;
  logEl.replaceChildren();
  for (const line of lines) {
    const item = document.createElement("li");
    item.className = `level-${line.level} from-${line.from}`;
    const from = document.createElement("span");
    from.className = "from";
    from.textContent = line.from;
    item.appendChild(from);
    richText(item, line.text);
    logEl.appendChild(item);
  }
  if (follow) logEl.scrollTop = logEl.scrollHeight;
}

function draw(state) {
  const landscape = state.orientation && state.orientation.landscape;
  phoneEl.classList.toggle("landscape", !!landscape);
  phoneEl.classList.toggle("portrait", !landscape);
  if (state.orientation && document.activeElement !== orientationEl) {
    orientationEl.value = state.orientation.device;
  }
  drawScreen(state.screen || {});
  drawLog(state.log || []);
}

orientationEl.addEventListener("change", () => send("orientation", { name: orientationEl.value }));

// The build's scenes, to jump to any of them; the list follows the scene shown.
async function listScenes() {
  const answer = await fetch("/scenes", { headers: HEADERS });
  for (const name of await answer.json()) {
    const option = document.createElement("option");
    option.textContent = name;
    scenesEl.appendChild(option);
  }
}
scenesEl.addEventListener("change", () => send("load", { scene: scenesEl.value }));

// What a match lets a person do to it, shown while a match is the scene.
function showScene(name) {
  if (document.activeElement !== scenesEl && [...scenesEl.options].some((o) => o.value === name)) {
    scenesEl.value = name;
  }
  matchEl.hidden = name !== "Match";
}
for (const button of matchEl.querySelectorAll("button")) {
  button.addEventListener("click", () => send("match", { action: button.dataset.action }));
}

async function listPictures() {
  const answer = await fetch("/pictures", { headers: HEADERS });
  pictures = new Set(await answer.json());
}

const pause = (ms) => new Promise((done) => setTimeout(done, ms));
async function follow() {
  let version = -1;
  let trouble = SILENT; // what the last failed request for news showed
  for (;;) {
    try {
      const answer = await fetch(`/state?after=${version}`, { headers: HEADERS });
      const doc = await answer.json();
      if (!answer.ok) {
        // Busy, or the page of an earlier run: the answer says which.
        trouble = refusalEl.textContent = doc.error;
        await pause(1000);
        continue;
      }
      if (doc.version !== version) {
        version = doc.version;
        draw(doc.state);
        document.body.dataset.version = String(version);
      }
      if ([trouble, SILENT].includes(refusalEl.textContent)) refusalEl.textContent = "";
    } catch (e) {
      trouble = refusalEl.textContent = SILENT;
      await pause(1000);
    }
  }
}

// The lists come first, so the first screen is drawn with its pictures.
Promise.all([listPictures(), listScenes()]).catch(() => {}).then(follow);
