// The page `fpsclient swarm --html` writes, in a real browser: one latency histogram per request of
// the report, the requests a second drawn over time, and nothing fetched from anywhere else.
const { test, expect } = require("@playwright/test");
const { spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { pathToFileURL } = require("url");

const root = path.resolve(__dirname, "../..");
const binary = process.env.FPSCLIENT || path.join(root, "build/debug/apps/fpsclient/fpsclient");

test("the swarm's page shows a latency histogram per request and the rate over time", async ({ page }) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "swarm-page-"));
  try {
    const html = path.join(folder, "swarm.html");
    const run = spawnSync(binary, ["swarm", path.join(root, "scenarios/swarm_signin.json"),
                                   "--players", "3", "--local-backend", "--json", "--html", html],
                          { encoding: "utf8", timeout: 120000 });
    expect(run.status, run.stdout + run.stderr).toBe(0);
    const report = JSON.parse(run.stdout).result;
    const requests = Object.keys(report.requests);
    expect(requests.length).toBeGreaterThan(0);

    const address = pathToFileURL(html).href;
    const elsewhere = [];
    page.on("request", (r) => { if (r.url() !== address) elsewhere.push(r.url()); });
    const errors = [];
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(address);

    await expect(page.locator("h1")).toContainText("Swarm of 3 players playing swarm_signin.json");
    const histograms = page.locator("svg.latency");
    await expect(histograms).toHaveCount(requests.length);
    for (const name of requests) {
      const picture = page.locator(`svg.latency[aria-label="latency of ${name}"]`);
      await expect(picture, name).toBeVisible();
      // A bar for each bucket that holds an exchange: the request had some.
      expect(await picture.locator("rect.bar").count(), name).toBeGreaterThan(0);
    }
    const rate = page.locator("svg:has(polyline.rate)");
    await expect(rate).toHaveCount(1);
    await expect(rate).toBeVisible();
    const box = await rate.boundingBox();
    expect(box.width).toBeGreaterThan(100);

    expect(elsewhere).toEqual([]);
    expect(errors).toEqual([]);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
