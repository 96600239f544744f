// The page of `fpsclient view` in Debian's chromium, driven through its executable path.
const { defineConfig } = require("@playwright/test");

module.exports = defineConfig({
  testDir: ".",
  timeout: 180000,
  workers: 1,
  reporter: "list",
  outputDir: "test-results",
  use: {
    headless: true,
    viewport: { width: 1180, height: 860 },
    launchOptions: {
      executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
      // Root in a container has no user namespaces for chromium's sandbox.
      args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
    },
  },
});
