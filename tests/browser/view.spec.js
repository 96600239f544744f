// fpsclient view --demo in a real browser: a newcomer registers with the code from the log
// panel, signs in and sees the balance; a greyed button does nothing; each screen, as the phone
// shows it, is compared with its stored picture in screens/.
const { test, expect } = require("@playwright/test");
const { spawn } = require("child_process");
const http = require("http");
const fs = require("fs");
const os = require("os");
const path = require("path");

const root = path.resolve(__dirname, "../..");
const binary = process.env.FPSCLIENT || path.join(root, "build/debug/apps/fpsclient/fpsclient");

// Starts `fpsclient view --demo [ARGS]`; the page's address, or null when it did not start.
function startView(args, env = {}) {
  const child = spawn(binary, ["view", "--demo", ...args], {
    stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, ...env } });
  let output = "";
  const address = new Promise((done) => {
    const look = (chunk) => {
      output += chunk;
      const m = output.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (m) done(m[0]);
    };
    child.stdout.on("data", look);
    child.stderr.on("data", (chunk) => { output += chunk; });
    child.on("exit", () => done(null));
  });
  return { child, address, output: () => output };
}

function stop(view) {
  if (view.child.exitCode === null) view.child.kill("SIGTERM");
}

const object = (page, name) => page.locator(`[data-path$="/${name}"], [data-path="${name}"]`).first();
const field = (page, name) => page.locator(`input[data-path$="/${name}"]`);

async function type(page, name, text) {
  await field(page, name).fill(text);
  await field(page, name).press("Enter");
}

async function tap(page, name) {
  await object(page, name).locator("button").first().click();
}

// A button of a window over the lobby, pressed as the button itself is: where the windows sit
// over the bar is the screens' layout, not what these tests look at.
async function press(page, name) {
  await object(page, name).locator("button").first().dispatchEvent("click");
}

// The page's console, kept for the test to show it stayed clean: errors, failed requests and
// uncaught exceptions, each with where it came from.
function watchConsole(page) {
  const errors = [];
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(`${m.text()} (${m.location().url})`);
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  return errors;
}

// No test leaves an error in the page's console.
let consoleErrors = [];
test.beforeEach(({ page }) => { consoleErrors = watchConsole(page); });
test.afterEach(() => { expect(consoleErrors).toEqual([]); });

// The screen as the phone shows it, without the page around it, compared with its stored picture
// (screens/NAME). The spinner stands still and the caret is hidden (the config's defaults), and
// the comparison waits for two pictures alike, so a panel still sliding in is not taken.
async function compareScreen(page, name) {
  await expect(page.locator("#phone")).toHaveScreenshot(name);
}

// The log panel's lines holding the text.
const logLines = (page, text) => page.locator("#log li", { hasText: text });

test("a newcomer registers, signs in and sees the balance", async ({ page }) => {
  const view = startView([]);
  try {
    const url = await view.address;
    expect(url, view.output()).not.toBeNull();
    await page.goto(url);
    // The start-up scene opens the main menu after 2 s.
    await expect(object(page, "loginPanel")).toBeVisible({ timeout: 20000 });
    await compareScreen(page, "main-menu.png");

    const phone = "9876543210";
    await tap(page, "ShowRegisterPanel");
    await type(page, "phoneNumberText", phone);
    await type(page, "passwordText", "pw-newcomer-1");
    await type(page, "fullNameText", "Asha Rao");
    await type(page, "emailIdText", "asha@example.com");
    await expect(field(page, "passwordText")).toHaveAttribute("type", "password");
    await tap(page, "OnSignUpButtonClick");
    await expect(object(page, "verifyOTPPanel")).toBeVisible({ timeout: 20000 });

    // The backend's console stands in for the text message; its lines are in the log panel.
    const codeLine = page.locator("#log li", { hasText: `one-time code for ${phone}` });
    await expect(codeLine).toHaveCount(1, { timeout: 20000 });
    const code = (await codeLine.textContent()).match(/: (\d+)\s*$/)[1];
    await type(page, "OTPText", code);
    await tap(page, "VerifyOTPButton");
    await expect(object(page, "loginPromptText")).toHaveText(
      "User successfully registered. Please login", { timeout: 20000 });
    await compareScreen(page, "registered-popup.png");
    await tap(page, "CloseLoginErrorPopup");

    await type(page, "usernamePotrait", phone);
    await type(page, "passwordPotrait", "pw-newcomer-1");
    await tap(page, "OnLoginButtonClick");
    await expect(object(page, "profile_balanceText")).toHaveText(/Balance\s*Rs\. 500/, {
      timeout: 20000,
    });
    await expect(object(page, "profile_fullNameText")).toHaveText("Asha Rao");
    await compareScreen(page, "profile.png");

    // The tutorial comes first; its scene is announced as a warning, coloured as one.
    await tap(page, "LoadGame");
    const warning = page.locator("#log li.level-warning", { hasText: "Loading next scene" });
    await expect(warning).toHaveCount(1, { timeout: 20000 });
    await expect(warning).toHaveCSS("color", "rgb(255, 200, 87)");
    await expect(object(page, "profile_balanceText")).toBeVisible({ timeout: 20000 });

    // The page keeps no secret the screen does not show.
    const html = await page.content();
    expect(html).not.toContain("pw-newcomer-1");
  } finally {
    stop(view);
  }
});

// A greyed button: the browser refuses the click, and a tap sent anyway is refused by the
// program, so the screen stays as it was. The first screen of GREYED_SCENES that shows one is
// used.
test("a button that is not interactable does nothing", async ({ page }) => {
  const scenes = (process.env.GREYED_SCENES || "Login,Lobby,Match,MainMenu").split(",");
  const tried = [];
  for (const scene of scenes) {
    const view = startView(["--scene", scene]);
    try {
      const url = await view.address;
      if (url === null) {
        tried.push(`${scene}: ${view.output().trim()}`);
        continue;
      }
      await page.goto(url);
      await expect(page.locator("#screen .layer").first()).toBeVisible({ timeout: 20000 });
      await page.waitForTimeout(2500);
      // The login screen's support window, with its greyed Send, is drawn once it is opened.
      if (await object(page, "Show").count()) {
        await tap(page, "Show");
        await expect(object(page, "Send")).toBeVisible({ timeout: 20000 });
        await page.waitForTimeout(1000);
      }
      const greyed = page.locator("button:disabled").first();
      if ((await greyed.count()) === 0) {
        tried.push(`${scene}: no greyed button`);
        continue;
      }
      const name = await greyed.evaluate((b) => b.parentElement.dataset.path);
      const version = await page.evaluate(() => document.body.dataset.version);
      const before = await page.locator("#screen").innerHTML();
      await greyed.click({ force: true });
      // Sent from beside the page, with its token: the refusal is the test's, not the page's.
      const token = await page.locator('meta[name="fpsclient-token"]').getAttribute("content");
      const answer = await page.request.post(url + "tap", {
        headers: { "X-Fpsclient-Token": token, Connection: "close" }, data: { object: name } });
      const refused = { status: answer.status(), body: await answer.json() };
      expect(refused.status).toBe(409);
      expect(refused.body.error).toContain("not interactable");
      await page.waitForTimeout(1000);
      expect(await page.locator("#screen").innerHTML()).toBe(before);
      expect(await page.evaluate(() => document.body.dataset.version)).toBe(version);
      return;
    } finally {
      stop(view);
    }
  }
  test.skip(true, "no screen of this build shows a greyed button at start: " + tried.join("; "));
});

// A page of another site, open in the same browser, posts to the program as a page may without
// asking first (a plain-text fetch, a form), and tries a header of the program's with a preflight.
// The program refuses each, and the screen stays as it was: actions run in the order they come,
// so once an action of the page's own, sent after those, has shown, any that got through would
// show too. The other site is served on loopback, as a local one is: the browser itself keeps a
// page from the internet away from loopback addresses.
test("a page of another site cannot drive the page", async ({ page, context }) => {
  const view = startView(["--scene", "MainMenu"]);
  const site = http.createServer((req, res) => {
    res.setHeader("Content-Type", "text/html");
    res.end("<p>another site</p>");
  });
  try {
    const url = await view.address;
    expect(url, view.output()).not.toBeNull();
    await new Promise((done) => site.listen(0, "127.0.0.1", done));
    await page.goto(url);
    await expect(object(page, "loginPanel")).toBeVisible({ timeout: 20000 });

    const other = await context.newPage();
    const answered = [];
    other.on("response", (r) => { if (r.url().startsWith(url)) answered.push(r.status()); });
    await other.goto(`http://127.0.0.1:${site.address().port}/`);
    const outcomes = await other.evaluate(async (target) => {
      const tap = JSON.stringify({ object: "ShowRegisterPanel" });
      const tries = [
        fetch(target + "tap", { method: "POST", mode: "no-cors", body: tap }),
        fetch(target + "type", { method: "POST", mode: "no-cors",
          body: JSON.stringify({ object: "usernamePotrait", text: "typed-elsewhere" }) }),
        fetch(target + "tap", { method: "POST", body: tap,
          headers: { "X-Fpsclient-Token": "guessed", "Content-Type": "application/json" } }),
      ];
      return Promise.all(tries.map((t) => t.then((a) => a.type, () => "failed")));
    }, url);
    // The first two are sent and their answers hidden from the script; the third never leaves.
    expect(outcomes).toEqual(["opaque", "opaque", "failed"]);
    const formAnswer = other.waitForResponse((r) => r.url().startsWith(url));
    await other.evaluate((target) => {
      const form = document.createElement("form");
      form.method = "POST";
      form.action = target + "tap";
      form.enctype = "text/plain";
      const field = document.createElement("input");
      field.name = '{"object": "ShowRegisterPanel", "x": "';
      field.value = '"}';
      form.appendChild(field);
      document.body.appendChild(form);
      form.submit();
    }, url);
    await formAnswer;
    expect(answered).toEqual([403, 403, 403]);

    await page.locator("#orientation").selectOption("LandscapeLeft");
    const programState = () => page.evaluate(async () => {
      const token = document.querySelector('meta[name="fpsclient-token"]').content;
      return (await fetch("/state", { headers: { "X-Fpsclient-Token": token } })).json();
    });
    await expect.poll(async () => (await programState()).state.orientation.device,
      { timeout: 20000 }).toBe("LandscapeLeft");
    const shown = JSON.stringify((await programState()).state.screen);
    expect(shown).toContain('"name":"loginPanel"');
    expect(shown).not.toContain('"name":"registerPanel"');
    expect(shown).not.toContain("typed-elsewhere");
    // The page's own script still drives it.
    await tap(page, "ShowRegisterPanel");
    await expect(object(page, "registerPanel")).toBeVisible({ timeout: 20000 });
  } finally {
    site.close();
    stop(view);
  }
});

// The other screens, each as a fresh phone opens it.
for (const [scene, file, device] of [
  ["Login", "login.png", "Portrait"],
  ["Lobby", "lobby.png", "Portrait"],
  ["Match", "match.png", "LandscapeLeft"],
]) {
  test(`the ${scene} screen`, async ({ page }) => {
    const view = startView(["--scene", scene]);
    try {
      const url = await view.address;
      test.skip(url === null && /no scene/.test(view.output()), `no ${scene} scene in this build`);
      await page.goto(url);
      await expect(page.locator("#screen .layer").first()).toBeVisible({ timeout: 20000 });
      // The device held as a player holds it there; a screen that turns with it follows.
      await page.locator("#orientation").selectOption(device);
      await expect(page.locator("#orientation")).toHaveValue(device);
      await page.waitForTimeout(1500);
      await compareScreen(page, file);
      if (scene === "Lobby") {
        // The armory: a weapon's picture and its figures as sliders.
        await tap(page, "ShowArmory");
        await expect(page.locator(".slider").first()).toBeVisible({ timeout: 20000 });
        await compareScreen(page, "armory.png");
        // The coin shop's packs, in a window of their own over the lobby.
        await press(page, "CloseWindows");
        await tap(page, "ShowShop");
        await expect(object(page, "coins_500")).toBeVisible({ timeout: 20000 });
        await compareScreen(page, "shop.png");
      }
    } finally {
      stop(view);
    }
  });
}

// Every kind of widget the page draws, from a state of its own put in place of the engine's:
// the picture shows each part, and a greyed button sends nothing.
test("the page draws every widget kind", async ({ page }) => {
  const view = startView(["--scene", "MainMenu"]);
  try {
    const url = await view.address;
    expect(url, view.output()).not.toBeNull();
    // Each object at its rectangle on a landscape screen of 1920x1080 reference pixels.
    const node = (name, rect, widgets = {}, children) => ({ name, ...widgets, rect,
      ...(children ? { children } : {}) });
    const screen = [0, 0, 1920, 1080];
    const state = {
      screen: { scenes: [{ name: "Parts", screen: [1920, 1080], objects: [
        node("screenCanvas", screen, { canvas: true }, [
          node("header", [60, 60, 900, 500], {}, [
            node("title", [60, 60, 900, 100], { text: "<b>Bold</b> <size=60>big</size> <color=#D03030>red</color> <script>x</script>" }),
            node("nameField", [60, 180, 900, 110], { input: { text: "Asha", interactable: true } }),
            node("secretField", [60, 300, 900, 110], { input: { text: "****", interactable: true, password: true } }),
            node("lockedField", [60, 420, 900, 110], { input: { text: "fixed", interactable: false } }),
          ]),
          node("actions", [1000, 60, 860, 500], {}, [
            node("goButton", [1000, 60, 400, 120], { text: "Go", button: { interactable: true } }),
            node("greyedButton", [1000, 200, 400, 120], { text: "Not yet", button: { interactable: false } }),
            node("soundToggle", [1000, 340, 400, 90], { toggle: { isOn: true, interactable: true } }),
          ]),
          node("faded", [60, 600, 1800, 400], { group: { alpha: 0.4, interactable: true } }, [
            node("fadedText", [60, 600, 600, 80], { text: "at 40 % alpha" }),
            node("picture", [60, 700, 300, 200], { image: { sprite: "hornet_icon", color: "#3070D0FF" } }),
            node("unknownPicture", [400, 700, 200, 200], { image: { sprite: "no_such_sprite", color: "#FFFFFFFF" } }),
            node("volume", [700, 700, 600, 100], { slider: { value: 0.7, min: 0, max: 1 } }),
          ]),
        ]),
        node("popupCanvas", screen, { canvas: true }, [
          node("popup", [560, 290, 800, 500], { canvas: true, sortingOrder: 20, blocksRaycasts: true }, [
            node("popupText", [600, 330, 720, 100], { text: "A popup above the screen" }),
            node("OK", [600, 650, 720, 120], { text: "OK", button: { interactable: true } })]),
        ]),
      ] }] },
      orientation: { screen: "AutoRotation", device: "LandscapeLeft", landscape: true },
      log: [
        { from: "client", level: "normal", text: "a <b>normal</b> line" },
        { from: "client", level: "warning", text: "a warning" },
        { from: "client", level: "error", text: "an error" },
        { from: "backend", level: "normal", text: "a backend line" },
      ],
    };
    let served = false;
    await page.route("**/state*", (route) => {
      if (served) return; // later requests wait for news that never comes
      served = true;
      route.fulfill({ contentType: "application/json", body: JSON.stringify({ version: 1, state }) });
    });
    const taps = [];
    await page.route("**/tap", (route) => {
      taps.push(route.request().postData());
      route.fulfill({ contentType: "application/json", body: '{"ok":true}' });
    });
    await page.goto(url);
    await expect(page.locator("#phone")).toHaveClass(/landscape/);
    const title = object(page, "title");
    await expect(title.locator("b")).toHaveText("Bold");
    await expect(title.locator("span[data-tag=color]")).toHaveCSS("color", "rgb(208, 48, 48)");
    await expect(title).toContainText("<script>x</script>");
    await expect(field(page, "secretField")).toHaveAttribute("type", "password");
    await expect(field(page, "lockedField")).toBeDisabled();
    await expect(object(page, "faded")).toHaveCSS("opacity", "0.4");
    await expect(page.locator(".layer.covering")).toContainText("A popup above the screen");
    for (const level of ["normal", "warning", "error"]) {
      await expect(page.locator(`#log li.level-${level}`).first()).toBeVisible();
    }
    await compareScreen(page, "widgets.png");

    // The popup covers the screen: the screen's buttons are beneath it, its own takes a click.
    expect(await page.evaluate(() => {
      const go = document.querySelector('[data-path$="/goButton"] button').getBoundingClientRect();
      const top = document.elementFromPoint(go.x + go.width / 2, go.y + go.height / 2);
      return top.closest(".layer").classList.contains("covering");
    })).toBe(true);
    await object(page, "OK").locator("button").click();
    const greyed = object(page, "greyedButton").locator("button");
    await expect(greyed).toBeDisabled();
    await greyed.evaluate((button) => button.click());
    await object(page, "goButton").locator("button").evaluate((button) => button.click());
    await object(page, "soundToggle").locator("input").evaluate((box) => box.click());
    await expect.poll(() => taps.length).toBe(3);
    expect(taps.map((t) => JSON.parse(t).object)).toEqual([
      "popupCanvas/popup/OK", "screenCanvas/actions/goButton", "screenCanvas/actions/soundToggle"]);
    // A field sends what was typed when it is left, and nothing when it was only visited: a
    // password field shows empty while focused, which is no new password.
    const typed = [];
    await page.route("**/type", (route) => {
      typed.push(JSON.parse(route.request().postData()));
      route.fulfill({ contentType: "application/json", body: '{"ok":true}' });
    });
    await field(page, "secretField").focus();
    await field(page, "secretField").blur();
    await field(page, "nameField").fill("Ravi");
    await field(page, "nameField").press("Enter");
    await expect.poll(() => typed.length).toBe(1);
    expect(typed).toEqual([{ object: "screenCanvas/header/nameField", text: "Ravi" }]);
    // A picture the program has is drawn; another is a neutral tile, never its name.
    await expect(object(page, "picture").locator("img")).toHaveAttribute(
      "src", "/pictures/hornet_icon.svg");
    await expect(object(page, "unknownPicture").locator(".tile")).toBeVisible();
    await expect(object(page, "unknownPicture")).not.toContainText("no_such_sprite");
  } finally {
    stop(view);
  }
});

// The whole way a player goes, through the screens' own buttons: registered and signed in at
// the main menu, the tutorial, Play tapped twice while the session is asked for (the second tap
// lands under the loading popup: one entry fee), the train selection, the multiplayer account
// registered and signed in with remember-me, the lobby's coin shop and armory, and a match where
// a bot shoots the player dead; then the program starts again on the same phone and the
// remembered account signs in without being typed.
test("the whole path pays the entry fee once and ends in the kill camera", async ({ page }) => {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "fpsclient-path-"));
  // The phone's deployment keeps its own salt and login secret key across launches, as a phone's
  // does (the demo makes up both for a run otherwise).
  const phone = {
    FPSCLIENT_ENCRYPTIONSALT: Buffer.from("path-salt-13b").toString("base64"),
    FPSCLIENT_LOGINSERVER_SECRETKEY: "path-login-secret-5e1d",
  };
  let view = startView(["--data", data], phone);
  try {
    let url = await view.address;
    expect(url, view.output()).not.toBeNull();
    await page.goto(url);
    await expect(object(page, "loginPanel")).toBeVisible({ timeout: 20000 });
    // Every picture the first screen names is drawn; the site's icon is one of them.
    await expect(page.locator('link[rel="icon"]')).toHaveAttribute("href", "/pictures/coin_icon.svg");

    const number = "9123456780";
    await tap(page, "ShowRegisterPanel");
    await type(page, "phoneNumberText", number);
    await type(page, "passwordText", "pw-path-7d1e");
    await type(page, "fullNameText", "Kavi Menon");
    await type(page, "emailIdText", "kavi@example.com");
    await tap(page, "OnSignUpButtonClick");
    await expect(object(page, "verifyOTPPanel")).toBeVisible({ timeout: 20000 });
    const codeLine = logLines(page, `one-time code for ${number}`);
    await expect(codeLine).toHaveCount(1, { timeout: 20000 });
    await type(page, "OTPText", (await codeLine.textContent()).match(/: (\d+)\s*$/)[1]);
    await tap(page, "VerifyOTPButton");
    await expect(object(page, "CloseLoginErrorPopup")).toBeVisible({ timeout: 20000 });
    await tap(page, "CloseLoginErrorPopup");
    await type(page, "usernamePotrait", number);
    await type(page, "passwordPotrait", "pw-path-7d1e");
    await tap(page, "OnLoginButtonClick");
    await expect(object(page, "profile_balanceText")).toHaveText(/Rs\. 500/, { timeout: 20000 });

    // The tutorial first, which comes back to the profile by itself.
    await tap(page, "LoadGame");
    await expect(page.locator("#scene")).toHaveText("TutorialMode", { timeout: 20000 });
    await expect(object(page, "LoadGame")).toBeVisible({ timeout: 20000 });

    // Play twice at once, as a quick finger does: the first shows the loading popup while the
    // session is asked for, and the second lands under it and is refused. The page sends its own
    // taps one after the other, so both are sent together from beside it, with its token; the
    // refusal is no error of the page's.
    const play = await object(page, "LoadGame").getAttribute("data-path");
    const token = await page.locator('meta[name="fpsclient-token"]').getAttribute("content");
    const tapPlay = () => page.request.post(url + "tap", {
      headers: { "X-Fpsclient-Token": token, Connection: "close" }, data: { object: play } })
      .then(async (a) => ({ status: a.status(), body: await a.json() }));
    const answers = await Promise.all([tapPlay(), tapPlay()]);
    answers.sort((a, b) => a.status - b.status);
    expect(answers.map((a) => a.status), JSON.stringify(answers)).toEqual([200, 409]);
    expect(answers[1].body.error).toBe(`cannot tap "${play}": covered by "loadingPopup"`);
    await expect(object(page, "LoadLogin")).toBeVisible({ timeout: 20000 });
    await expect(logLines(page, "paid Rs. 20")).toHaveCount(1);
    await page.waitForTimeout(1000);
    await expect(logLines(page, "paid Rs. 20")).toHaveCount(1);
    await expect(logLines(page, "cannot pay the fee")).toHaveCount(0);

    // The multiplayer account.
    await tap(page, "LoadLogin");
    await expect(object(page, "Panel0")).toBeVisible({ timeout: 20000 });
    await changePanel(page, 1);
    await type(page, "SignUpUserName", "kavi");
    await type(page, "SignUpNickName", "KaviM");
    await type(page, "SignUpPassword", "pw-path-login-3");
    await type(page, "SignUpRePassword", "pw-path-login-3");
    await type(page, "SignUpEmail", "kavi@example.com");
    await tap(page, "SignUpAccount");
    await expect(object(page, "Panel4")).toBeVisible({ timeout: 20000 });
    await confirmMail(page, "kavi@example.com");
    await changePanel(page, 0);
    await type(page, "SignInUserName", "kavi");
    await type(page, "SignInPassword", "pw-path-login-3");
    const remember = object(page, "RememberMe").locator('input[type="checkbox"]');
    await expect(remember).not.toBeChecked();
    await remember.click();
    await expect(remember).toBeChecked({ timeout: 20000 });
    await tap(page, "SignInAccount");
    await expect(object(page, "Panel3")).toBeVisible({ timeout: 20000 });
    // Remembered on the phone, for the next launch.
    const stored = JSON.parse(fs.readFileSync(path.join(data, "settings.json"), "utf8"));
    expect(Object.keys(stored)).toContain("fpsclient.login.remember");

    // The lobby: a coin pack from the phone's store, then a weapon from the armory.
    await tap(page, "Continue");
    await expect(object(page, "LoadMatch")).toBeVisible({ timeout: 20000 });
    await tap(page, "ShowShop");
    await expect(object(page, "coins_500")).toBeVisible({ timeout: 20000 });
    await press(page, "coins_500");
    await expect(logLines(page, "coins_500")).not.toHaveCount(0, { timeout: 20000 });
    await press(page, "CloseWindows");
    await press(page, "ShowArmory");
    await press(page, "WeaponTypeSelector(2)");
    await press(page, "s_Medic Kit#10");
    await expect(object(page, "weaponSprite").locator("img")).toHaveAttribute(
      "src", "/pictures/medickit_icon.svg", { timeout: 20000 });
    await press(page, "Buy_OR_Select_Weapon(buy)");
    await expect(object(page, "Buy_OR_Select_Weapon(equip)")).toBeVisible({ timeout: 20000 });
    await press(page, "CloseWindows");

    // The match: the teams' emblems, the health bar; a bot's shot opens the kill camera.
    await tap(page, "LoadMatch");
    await expect(page.locator("#match-controls")).toBeVisible({ timeout: 20000 });
    await expect(object(page, "Team1Emblem").locator("img")).toHaveAttribute(
      "src", "/pictures/team_delta.svg");
    await expect(object(page, "PlayerHealthText")).toHaveText("HEALTH 100");
    await page.locator('#match-controls button[data-action="jump"]').click();
    await expect(logLines(page, "jumps from a platform")).toHaveCount(1, { timeout: 20000 });
    await page.locator('#match-controls button[data-action="shot"]').click();
    await expect(object(page, "KillCam")).toBeVisible({ timeout: 20000 });
    await expect(object(page, "GunNameText")).toHaveText("HORNET");
    await expect(object(page, "GunImage").locator("img")).toHaveAttribute(
      "src", "/pictures/hornet_icon.svg");
    await expect(object(page, "KillFeed")).toHaveText("Bot [Hornet] you");
    await expect(object(page, "PlayerHealthText")).toHaveText("HEALTH 0");
    await compareScreen(page, "kill-camera.png");
    await tap(page, "LeaveMatch");
    await expect(object(page, "LoadMatch")).toBeVisible({ timeout: 20000 });

    // Again on the same phone. The demo's backend is a new one that knows no account yet: the
    // remembered sign-in is tried at once and refused; the account is made again, and the
    // remembered name and password, never typed again, sign in.
    await page.goto("about:blank");
    stop(view);
    await new Promise((done) => (view.child.exitCode === null ? view.child.on("exit", done) : done()));
    view = startView(["--data", data, "--scene", "Login"], phone);
    url = await view.address;
    expect(url, view.output()).not.toBeNull();
    await page.goto(url);
    await expect(object(page, "LogText")).toHaveText("User with this name not exist", {
      timeout: 20000 });
    await expect(field(page, "SignInUserName")).toHaveValue("kavi");
    await changePanel(page, 1);
    await type(page, "SignUpUserName", "kavi");
    await type(page, "SignUpNickName", "KaviM");
    await type(page, "SignUpPassword", "pw-path-login-3");
    await type(page, "SignUpRePassword", "pw-path-login-3");
    await type(page, "SignUpEmail", "kavi@example.com");
    await tap(page, "SignUpAccount");
    await expect(object(page, "Panel4")).toBeVisible({ timeout: 20000 });
    await confirmMail(page, "kavi@example.com");
    await changePanel(page, 0);
    await expect(field(page, "SignInUserName")).toHaveValue("kavi");
    await tap(page, "SignInAccount");
    await expect(object(page, "Panel3")).toBeVisible({ timeout: 20000 });
    await expect(object(page, "SignedInName")).toHaveText("KaviM");

  } finally {
    stop(view);
    fs.rmSync(data, { recursive: true, force: true });
  }
});

// The login screen's panels slide in for half a second, and what is typed meanwhile is cleared
// when the panel settles; a player types after it has.
async function changePanel(page, panel) {
  await tap(page, `ChangePanel(${panel})`);
  await expect(object(page, `Panel${panel}`)).toBeVisible({ timeout: 20000 });
  await page.waitForTimeout(1000);
}

// The confirmation link of the mail the backend logged, opened as the player opens it.
async function confirmMail(page, address) {
  const mail = logLines(page, `mail to ${address}: Confirm your e-mail`).last();
  await expect(mail).toBeVisible({ timeout: 20000 });
  const link = (await mail.textContent()).match(/https?:\/\/\S+/)[0];
  const answer = await page.request.get(link, { headers: { Connection: "close" } });
  expect(answer.ok(), await answer.text()).toBe(true);
}

// A busy indicator from a state of the page's own: its spinner turns over the screen, the
// screen's button beneath it takes no click, and an action in flight shows beside the scene.
test("the loading popup spins over the screen and takes the clicks meant for it", async ({ page }) => {
  const view = startView(["--scene", "MainMenu"]);
  try {
    const url = await view.address;
    expect(url, view.output()).not.toBeNull();
    const state = {
      screen: { scenes: [{ name: "MainMenu", objects: [
        { name: "userProfileCanvas", canvas: true, size: [100, 100], children: [
          { name: "LoadGame", text: "Play", button: { interactable: true }, size: [100, 100] }] },
        { name: "popupCanvas", canvas: true, sortingOrder: 20, size: [100, 100], children: [
          { name: "loadingPopup", canvas: true, sortingOrder: 30, blocksRaycasts: true,
            size: [100, 100], children: [{ name: "loadingIcon", size: [100, 100],
              image: { sprite: "loading_icon", color: "#FFFFFFFF" } }] }] },
      ] }] },
      orientation: { screen: "Portrait", device: "Portrait", landscape: false },
      log: [],
    };
    let served = false;
    await page.route("**/state*", (route) => {
      if (served) return;
      served = true;
      route.fulfill({ contentType: "application/json", body: JSON.stringify({ version: 1, state }) });
    });
    let answerTap;
    const taps = [];
    await page.route("**/tap", (route) => {
      taps.push(route.request().postData());
      answerTap = () => route.fulfill({ contentType: "application/json", body: '{"ok":true}' });
    });
    await page.goto(url);
    const spinner = object(page, "loadingIcon").locator("img.spinner");
    await expect(spinner).toHaveAttribute("src", "/pictures/loading_icon.svg");
    await expect(spinner).toHaveCSS("animation-name", "spin");
    expect(await page.evaluate(() => {
      const play = document.querySelector('[data-path$="/LoadGame"] button').getBoundingClientRect();
      const top = document.elementFromPoint(play.x + play.width / 2, play.y + play.height / 2);
      return top.closest(".popup") !== null;
    })).toBe(true);
    await page.mouse.click(...(await (async () => {
      const box = await object(page, "LoadGame").locator("button").boundingBox();
      return [box.x + box.width / 2, box.y + box.height / 2];
    })()));
    await expect(page.locator("#busy")).toBeHidden();
    expect(taps).toEqual([]);
    // A tap the program has not answered yet shows as busy until it does.
    await object(page, "LoadGame").locator("button").evaluate((b) => b.click());
    await expect(page.locator("#busy")).toBeVisible();
    await expect.poll(() => taps.length).toBe(1);
    answerTap();
    await expect(page.locator("#busy")).toBeHidden();
  } finally {
    stop(view);
  }
});

// The scene list holds the build's scenes in its order and jumps to the one chosen; it follows
// the scene a button loads.
test("the scene list jumps to any scene of the build", async ({ page }) => {
  const view = startView(["--scene", "MainMenu"]);
  try {
    const url = await view.address;
    expect(url, view.output()).not.toBeNull();
    await page.goto(url);
    await expect(object(page, "loginPanel")).toBeVisible({ timeout: 20000 });
    await expect(page.locator("#scenes option")).toHaveText([
      "Start", "MainMenu", "TutorialMode", "TrainSelectionPage", "Login", "Lobby", "Match",
      "AdminPanel", "ClanMenu"]);
    await expect(page.locator("#scenes")).toHaveValue("MainMenu");
    await page.locator("#scenes").selectOption("Lobby");
    await expect(object(page, "LoadMatch")).toBeVisible({ timeout: 20000 });
    await expect(page.locator("#match-controls")).toBeHidden();
    await tap(page, "LoadMatch");
    await expect(page.locator("#match-controls")).toBeVisible({ timeout: 20000 });
    await expect(page.locator("#scenes")).toHaveValue("Match");
    await expect(object(page, "MusicVolume").locator('input[type="range"]')).toBeVisible();
  } finally {
    stop(view);
  }
});

// The object's box on the page, measured at once: the page redraws the screen as it changes.
const box = (page, name) => page.evaluate((path) => {
  const el = document.querySelector(`.object[data-path$="/${path}"], .object[data-path="${path}"]`);
  if (!el) return null;
  const r = el.getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height };
}, name);
function within(inner, outer) {
  return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 &&
    inner.x + inner.width <= outer.x + outer.width + 1 &&
    inner.y + inner.height <= outer.y + outer.height + 1;
}
// The button a click at the middle of the object's box would reach, if any.
const reached = (page, name) => page.evaluate((path) => {
  const button = document.querySelector(`[data-path$="/${path}"] button, [data-path="${path}"] button`);
  const r = button.getBoundingClientRect();
  return document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2) === button;
}, name);

// The lobby as a phone shows it in a window as narrow as a small phone: the frame fits, the shop
// opens as a window over the lobby's buttons and under the profile bar, so Profile and Sign out
// stay in the frame and can still be clicked while the lobby's own buttons cannot.
test("the lobby's windows open over it, its bar stays in a frame 360 pixels wide", async ({ page }) => {
  await page.setViewportSize({ width: 360, height: 780 });
  const view = startView(["--scene", "Lobby"]);
  try {
    const url = await view.address;
    expect(url, view.output()).not.toBeNull();
    await page.goto(url);
    await expect(object(page, "ShowShop")).toBeVisible({ timeout: 20000 });
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(360);
    const frame = await page.locator("#screen").boundingBox();
    expect(frame.x + frame.width).toBeLessThanOrEqual(360);
    // The coin bar: the purse's coins with their picture and name.
    await expect(object(page, "coinsLabel")).toHaveText("Coins");
    await expect(object(page, "coinIcon")).toBeVisible();

    await tap(page, "ShowShop");
    await expect(object(page, "shopWindow")).toBeVisible({ timeout: 20000 });
    const shop = await box(page, "shopWindow");
    expect(within(shop, frame)).toBe(true);
    for (const name of ["OnProfile", "SignOut"]) {
      const b = await box(page, name);
      expect(within(b, frame), name).toBe(true);
      expect(b.y + b.height, `${name} above the window`).toBeLessThanOrEqual(shop.y + 1);
      expect(await reached(page, name), name).toBe(true);
    }
    expect(await reached(page, "ShowArmory")).toBe(false);
    // The packs one under the other inside the window, each with its Buy button.
    const rows = await page.evaluate(() => [...document.querySelectorAll(
      '[data-path$="/packList"] > .object')].map((row) => {
      const r = row.getBoundingClientRect();
      const b = row.querySelector("button").getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height,
        button: { x: b.x, y: b.y, width: b.width, height: b.height } };
    }));
    expect(rows.length).toBeGreaterThan(1);
    let bottom = 0;
    for (const row of rows) {
      expect(within(row, shop)).toBe(true);
      expect(row.y).toBeGreaterThanOrEqual(bottom - 1);
      bottom = row.y + row.height;
      expect(within(row.button, row)).toBe(true);
    }
    await tap(page, "CloseWindows");
    await expect(object(page, "shopWindow")).toHaveCount(0, { timeout: 20000 });
    expect(await reached(page, "ShowArmory")).toBe(true);

    // The armory's statistics read as a player reads them.
    await tap(page, "ShowArmory");
    await tap(page, "WeaponTypeSelector(0)");
    await tap(page, "r_Viper#0");
    await expect(object(page, "reloadTime")).toHaveText("Reload time 2.1 of 0..5", { timeout: 20000 });
    expect(within(await box(page, "reloadTime"), frame)).toBe(true);
  } finally {
    stop(view);
  }
});

// The login screen: the support window waits out of the frame until it is opened; the fields say
// what to type; the panel's widgets stand in a column, none over another.
test("the login screen's column, and its support window only when opened", async ({ page }) => {
  const view = startView(["--scene", "Login"]);
  try {
    const url = await view.address;
    expect(url, view.output()).not.toBeNull();
    await page.goto(url);
    // The screen's start: the loading window over everything until the login server has
    // answered, then the guest's button.
    await expect(object(page, "GuestButton")).toBeVisible({ timeout: 20000 });
    await expect(object(page, "middleText")).toHaveCount(0);
    await expect(field(page, "SignInUserName")).toHaveAttribute("placeholder", "User name");
    await expect(field(page, "SignInPassword")).toHaveAttribute("placeholder", "Password");
    const frame = await page.locator("#screen").boundingBox();
    let bottom = 0;
    for (const name of ["SignInUserName", "SignInPassword", "RememberMe", "SignInAccount",
      "ChangePanel(1)", "ChangePanel(6)", "ChangePanel(5)", "GuestButton"]) {
      const b = await box(page, name);
      expect(b, `${name} is drawn`).not.toBeNull();
      expect(within(b, frame), name).toBe(true);
      expect(b.y, `${name} under the one before`).toBeGreaterThanOrEqual(bottom - 1);
      bottom = b.y + b.height;
    }
    await expect(object(page, "WindowTransform")).toHaveCount(0);
    await tap(page, "Show");
    await expect(object(page, "LoginBlockText")).toHaveText("Sign in to write to the staff.",
      { timeout: 20000 });
    await expect.poll(async () => within(await box(page, "WindowTransform"), frame),
      { timeout: 20000 }).toBe(true);
    await tap(page, "Show");
    await expect(object(page, "WindowTransform")).toHaveCount(0, { timeout: 20000 });
  } finally {
    stop(view);
  }
});
