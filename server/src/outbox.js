'use strict';
// Outgoing mail is written as .eml files into a folder instead of being sent.
const fs = require('fs');
const path = require('path');

class Outbox {
  constructor(dir, from) {
    this.dir = dir;
    this.from = from;
    this.count = 0;
    fs.mkdirSync(dir, { recursive: true });
  }

  /** Writes one mail; `kind` ends the file name (e.g. "verify", "reset"). Returns the file path. */
  send({ to, subject, body, kind }) {
    this.count += 1;
    const file = path.join(this.dir, `${Date.now()}-${this.count}-${kind}.eml`);
    // Header values never carry line breaks, so user input cannot add headers.
    const header = (value) => String(value).replace(/[\r\n]+/g, ' ');
    const text = [
      `From: ${header(this.from)}`,
      `To: ${header(to)}`,
      `Subject: ${header(subject)}`,
      `Date: ${new Date().toUTCString()}`,
      'MIME-Version: 1.0',
      'Content-Type: text/plain; charset=utf-8',
      'Content-Transfer-Encoding: 8bit',
      '',
      body.replace(/\r?\n/g, '\r\n'),
      '',
    ].join('\r\n');
    fs.writeFileSync(file, text, { flag: 'wx' });
    return file;
  }
}

module.exports = { Outbox };
