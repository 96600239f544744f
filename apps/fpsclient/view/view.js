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

function drawObject(node, path, parentRect) {
  const el = document.createElement("div");
  el.className = "object";
  el.dataset.name = node.name;
  el.dataset.path = path;
  el.title = path;
  const rect = placeObject(el, node, parentRect);
  if (offStage(rect)) return null;
  if (node.group) el.style.opacity = String(node.group.alpha);
  if (node.image) el.appendChild(drawPicture(node.image));
  raisePopup(el, node, path);
  if (node.button) {
    const button = document.createElement("button");
    richText(button, node.text !== undefined ? node.text : node.name);
    button.disabled = !node.button.interactable;
    button.addEventListener("click", () => send("tap", { object: path }));
    el.appendChild(button);
  } else if (node.text !== undefined && !node.slider) {
    const text = document.createElement("div");
    text.className = "text";
    // One box for the whole text, which the text's alignment places in its rectangle.
    const lines = document.createElement("span");
    richText(lines, node.text);
    text.appendChild(lines);
    el.appendChild(text);
  }
  if (node.input) {
    const input = document.createElement("input");
    input.type = node.input.password ? "password" : "text";
    input.value = node.input.text;
    input.placeholder = node.input.placeholder || "";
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
    // The slider's own text names it where the screen gives one.
    const name = node.text !== undefined ? node.text : node.name;
    // A level as a player reads it: two decimals at most (a volume of 0.968349 reads 0.97).
    const shown = (v) => Number(Number(v).toFixed(2));
    label.textContent = `${name} ${shown(node.slider.value)} of ${node.slider.min}..${node.slider.max}`;
    label.appendChild(slider);
    el.appendChild(label);
  }
  for (const child of node.children || []) {
    const drawn = drawObject(child, path + "/" + child.name, rect);
    if (drawn) el.append(...coverFor(child, rect), drawn);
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
  const stage = frameStage(snapshot);
  let base = null;
  const names = [];
  for (const scene of snapshot.scenes || []) {
    if ((scene.objects || []).length) names.push(scene.name);
    for (const root of scene.objects || []) {
      const drawn = drawObject(root, root.name, stage.rect);
      if (!drawn) continue;
      const layer = document.createElement("div");
      layer.className = "layer";
      if (root.canvas && base) layer.classList.add("covering");
      if (root.canvas) layer.classList.add("canvas");
      layer.style.zIndex = String(root.sortingOrder || 0);
      layer.append(...coverFor(root, stage.rect), drawn);
      if (!base) base = layer;
      stage.el.appendChild(layer);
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
  const landscape = screenShape(state).landscape;
  phoneEl.classList.toggle("landscape", !!landscape);
  phoneEl.classList.toggle("portrait", !landscape);
  if (state.orientation && document.activeElement !== orientationEl) {
    orientationEl.value = state.orientation.device;
  }
  lastOrientation = state.orientation || null;
  roots = new Set(((state.screen || {}).scenes || []).flatMap((scene) => scene.objects || []));
  drawScreen(state.screen || {});
  drawLog(state.log || []);
}

// Where each widget is drawn. The engine lays the screen out in reference pixels (a portrait
// 1080x1920 screen, a landscape one for the match); the page draws the screen at that size on a
// stage and scales the stage to the frame, which is as wide as the window allows.
const PORTRAIT = [1080, 1920];
const LANDSCAPE = [1920, 1080];
let stageSize = PORTRAIT;

// The screen the shown scene is made for; a state that does not say follows the device.
function screenShape(state) {
  const scenes = ((state.screen || {}).scenes || []).filter((s) => (s.objects || []).length);
  const said = scenes.length && scenes[0].screen;
  const landscape = said ? said[0] > said[1] : !!(state.orientation && state.orientation.landscape);
  const size = said || (landscape ? LANDSCAPE : PORTRAIT);
  return { landscape, size };
}

// A fresh stage of the screen's size in the frame, scaled to it.
function frameStage(snapshot) {
  stageSize = screenShape({ screen: snapshot, orientation: lastOrientation }).size;
  screenEl.style.aspectRatio = `${stageSize[0]} / ${stageSize[1]}`;
  const el = document.createElement("div");
  el.className = "stage";
  el.style.width = stageSize[0] + "px";
  el.style.height = stageSize[1] + "px";
  screenEl.replaceChildren(el);
  scaleStage();
  return { el, rect: [0, 0, stageSize[0], stageSize[1]] };
}

function scaleStage() {
  const stage = screenEl.querySelector(".stage");
  if (stage) stage.style.transform = `scale(${screenEl.clientWidth / stageSize[0]})`;
}
new ResizeObserver(scaleStage).observe(screenEl);

const ALIGN = { Upper: "flex-start", Middle: "center", Lower: "flex-end",
  Left: "flex-start", Center: "center", Right: "flex-end" };

// Puts the object's element at its rectangle inside its parent's, and gives its texts their
// look; the object's rectangle (its parent's when the snapshot gives none).
function placeObject(el, node, parentRect) {
  const rect = node.rect || parentRect;
  el.style.left = rect[0] - parentRect[0] + "px";
  el.style.top = rect[1] - parentRect[1] + "px";
  el.style.width = rect[2] + "px";
  el.style.height = rect[3] + "px";
  if (node.canvas) {
    el.style.zIndex = String(node.sortingOrder || 0);
    if (!roots.has(node) && !isVeil(node, parentRect)) el.classList.add("window");
  }
  if (node.mask) el.classList.add("mask");
  if (node.toggle) el.classList.add("toggle");
  if (node.slider) el.classList.add("has-slider");
  const style = node.textStyle;
  if (style) {
    el.style.fontSize = style.size + "px";
    el.style.setProperty("--text-color", cssColor(style.color));
    const [, v, h] = /^(Upper|Middle|Lower)(Left|Center|Right)$/.exec(style.align) || [, "Middle", "Left"];
    el.style.setProperty("--text-v", ALIGN[v]);
    el.style.setProperty("--text-h", ALIGN[h]);
    el.style.setProperty("--text-align", h.toLowerCase());
  }
  return rect;
}

// Roots are drawn as layers of the screen, not as windows on it.
let roots = new Set();

// A popup as large as what it covers, holding no text of its own, dims it rather than hiding it.
function isVeil(node, parentRect) {
  const r = node.rect || parentRect;
  const full = r.every((v, i) => Math.abs(v - parentRect[i]) < 0.5);
  return full && !(node.children || []).some((c) => c.text !== undefined);
}

// What a popup that takes the taps below it puts between itself and what it covers: a dimmed
// pane over its parent, which takes the page's clicks as the engine takes the taps.
function coverFor(node, parentRect) {
  if (!node.canvas || !node.blocksRaycasts) return [];
  const veil = document.createElement("div");
  veil.className = "veil popup";
  veil.style.zIndex = String(node.sortingOrder || 0);
  veil.style.width = parentRect[2] + "px";
  veil.style.height = parentRect[3] + "px";
  return [veil];
}

// Slid out of the frame (the support window before it is opened): nothing of it shows.
function offStage(rect) {
  return rect[0] >= stageSize[0] || rect[1] >= stageSize[1] || rect[0] + rect[2] <= 0 ||
    rect[1] + rect[3] <= 0;
}

let lastOrientation = null;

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
