// Loads a report page in headless Chromium and fails on anything a reader would suffer from: a console
// error, an exception, any network request, a chart that did not render, an accessibility violation
// that axe-core finds, or a page that does not print.
//
// Chromium is driven over its DevTools protocol through a pipe (--remote-debugging-pipe: file
// descriptors 3 and 4, messages ended by a NUL byte), so nothing but Node's own modules is needed and
// no port is opened.
//
// Usage: node browser_check.mjs REPORT.html [--screenshot OUT.png]
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const args = process.argv.slice(2);
const reportPath = resolve(args[0] ?? '');
const screenshotAt = args.indexOf('--screenshot');
const screenshotPath = screenshotAt >= 0 ? resolve(args[screenshotAt + 1]) : null;
const chromium = process.env.CHROMIUM ?? '/usr/bin/chromium';
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const pageUrl = pathToFileURL(reportPath).href;

const failures = [];
const requests = [];
const profile = mkdtempSync(join(tmpdir(), 'pyrelite-chromium-'));
const browser = spawn(chromium, [
  '--headless', '--no-sandbox', '--disable-gpu', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
  '--no-first-run', '--no-default-browser-check', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--disable-extensions', '--disable-default-apps', '--mute-audio', '--window-size=1280,900',
  'about:blank',
], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });  // its own group: see finish()
let browserLog = '';
browser.stdio[2].on('data', (chunk) => { browserLog += chunk; });

const watchdog = setTimeout(() => finish('timed out after 50 s'), 50_000);

// The protocol: commands by id, answers matched to them, events handed to listeners.
let nextId = 1;
const pending = new Map();
const listeners = [];
let buffered = '';
browser.stdio[4].on('data', (chunk) => {
  buffered += chunk.toString('utf8');
  let end;
  while ((end = buffered.indexOf('\0')) >= 0) {
    const message = JSON.parse(buffered.slice(0, end));
    buffered = buffered.slice(end + 1);
    if (message.id && pending.has(message.id)) {
      const { resolve: done, reject, method } = pending.get(message.id);
      pending.delete(message.id);
      if (message.error) reject(new Error(`${method}: ${message.error.message}`));
      else done(message.result);
    } else if (message.method) {
      for (const listener of listeners) listener(message);
    }
  }
});
browser.on('exit', (code, signal) => {
  if (!finished) finish(`Chromium ended early (${signal ?? code}): ${browserLog.slice(-2000)}`);
});

function send(method, params = {}, sessionId) {
  const id = nextId++;
  browser.stdio[3].write(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }) + '\0');
  return new Promise((done, reject) => pending.set(id, { resolve: done, reject, method }));
}

function nextEvent(method, sessionId) {
  return new Promise((done) => {
    listeners.push(function once(message) {
      if (message.method === method && message.sessionId === sessionId) {
        listeners.splice(listeners.indexOf(once), 1);
        done(message.params);
      }
    });
  });
}

function watch(sessionId) {
  listeners.push(({ method, params, sessionId: from }) => {
    if (from !== sessionId) return;
    if (method === 'Runtime.consoleAPICalled' && (params.type === 'error' || params.type === 'assert')) {
      failures.push(`console ${params.type}: ${params.args.map((a) => a.value ?? a.description).join(' ')}`);
    } else if (method === 'Runtime.exceptionThrown') {
      failures.push(`exception: ${params.exceptionDetails.text} ${params.exceptionDetails.exception?.description ?? ''}`);
    } else if (method === 'Log.entryAdded' && params.entry.level === 'error') {
      failures.push(`console error (${params.entry.source}): ${params.entry.text} ${params.entry.url ?? ''}`);
    } else if (method === 'Network.requestWillBeSent') {
      requests.push(params.request.url);
    }
  });
}

async function evaluate(sessionId, expression) {
  const { result, exceptionDetails } = await send(
    'Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true }, sessionId);
  if (exceptionDetails) throw new Error(`evaluating a check: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
  return result.value;
}

// Every chart has a size and shapes in it, and the page has a table for each chart.
const chartsCheck = `(() => {
  const charts = [...document.querySelectorAll('svg')].map((svg) => {
    const box = svg.getBoundingClientRect();
    return { width: box.width, height: box.height, shapes: svg.querySelectorAll('rect, line, polyline, circle').length,
             name: svg.querySelector('title')?.textContent ?? '' };
  });
  return { charts, tables: document.querySelectorAll('table').length, scripts: document.scripts.length };
})()`;

const axeCheck = `axe.run(document, { resultTypes: ['violations'] }).then((r) => r.violations.map((v) =>
  ({ id: v.id, impact: v.impact, help: v.help, nodes: v.nodes.slice(0, 5).map((n) => n.target.join(' ')) })))`;

async function check() {
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  watch(sessionId);
  for (const domain of ['Page', 'Runtime', 'Log', 'Network']) await send(`${domain}.enable`, {}, sessionId);
  const loaded = nextEvent('Page.loadEventFired', sessionId);
  await send('Page.navigate', { url: pageUrl }, sessionId);
  await loaded;

  const page = await evaluate(sessionId, chartsCheck);
  if (page.charts.length === 0) failures.push('no chart in the page');
  for (const chart of page.charts) {
    if (!(chart.width > 0 && chart.height > 0 && chart.shapes > 0)) {
      failures.push(`chart "${chart.name}" not drawn: ${chart.width} x ${chart.height}, ${chart.shapes} shapes`);
    }
  }
  if (page.tables < page.charts.length) failures.push(`${page.charts.length} charts but only ${page.tables} tables`);

  const pdf = await send('Page.printToPDF', {}, sessionId);
  if (!(pdf.data.length > 1000)) failures.push('printing gave no pages');
  if (screenshotPath) {
    const shot = await send('Page.captureScreenshot', { format: 'png', captureBeyondViewport: false }, sessionId);
    writeFileSync(screenshotPath, Buffer.from(shot.data, 'base64'));
  }

  // axe-core goes in through the protocol, as a tester's console would: the page itself runs no script
  // and its policy allows none.
  await evaluate(sessionId, axeSource);
  const violations = await evaluate(sessionId, axeCheck);
  for (const v of violations) failures.push(`axe ${v.id} (${v.impact}): ${v.help} at ${v.nodes.join(', ')}`);

  const foreign = requests.filter((url) => url !== pageUrl);
  for (const url of foreign) failures.push(`network request: ${url.slice(0, 200)}`);
  return `${page.charts.length} charts, ${page.tables} tables, ${requests.length - foreign.length} request (the page), ` +
    `${violations.length} axe violations`;
}

// Files still being closed can make the removal fail for a moment: it retries, and a profile left
// behind is said, not taken for a fault of the page.
function removeProfile() {
  try {
    rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  } catch (e) {
    console.log(`note: the browser's profile ${profile} could not be removed (${e.code})`);
  }
}

let finished = false;
function finish(error, summary) {
  if (finished) return;
  finished = true;
  clearTimeout(watchdog);
  if (browser.exitCode !== null || browser.signalCode !== null) {
    report(error, summary);
  } else {
    browser.once('exit', () => report(error, summary));
    // The whole group: Chromium's helper processes (renderer, crash handler) would outlive the browser
    // and write to the profile after it is removed.
    try {
      process.kill(-browser.pid, 'SIGKILL');
    } catch {
      browser.kill('SIGKILL');
    }
  }
}

function report(error, summary) {
  removeProfile();
  if (error) failures.push(error);
  if (failures.length > 0) {
    console.log(`report browser check FAILED for ${reportPath}:`);
    for (const failure of failures) console.log(`  ${failure}`);
    process.exit(1);
  }
  console.log(`report browser check passed: ${summary}`);
  process.exit(0);
}

check().then((summary) => finish(null, summary), (error) => finish(error.stack ?? String(error)));
