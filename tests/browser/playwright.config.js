// The page of `fpsclient view` in Debian's chromium, driven through its executable path.
const { defineConfig } = require("@playwright/test");

module.exports = defineConfig({
  testDir: ".",
  timeout: 180000,
  workers: 1,
  reporter: "list",
  outputDir: "test-results",
  // The screens' stored pictures, one per screen on every machine: the browser is Debian's
  // chromium wherever the suite runs.
  snapshotPathTemplate: "{testDir}/screens/{arg}{ext}",
  expect: {
    toHaveScreenshot: {
      animations: "disabled",
      caret: "hide",
      scale: "css",
      threshold: 0.2,
      maxDiffPixelRatio: 0.01,
    },
  },
  use: {
    headless: true,
    viewport: { width: 1180, height: 860 },
    deviceScaleFactor: 1,
    launchOptions: {
      executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
      // Root in a container has no user namespaces for chromium's sandbox.
      args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
    },
  },
});
